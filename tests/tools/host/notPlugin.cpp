// A shared library that is no plug-in: it loads, and exports neither entry point.
extern "C" int ondrixNotAPlugin() {
    return 1;
}

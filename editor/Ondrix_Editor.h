#pragma once

// The instrument's editor. For now only the object that the instrument owns from the host's
// open request on; the window, its pages and the calls the engine makes into it come with the
// editor itself.
class Ondrix_Editor {
public:
    Ondrix_Editor() = default;
    Ondrix_Editor(const Ondrix_Editor&) = delete;
    Ondrix_Editor& operator=(const Ondrix_Editor&) = delete;
    virtual ~Ondrix_Editor() = default;
};

// One input is a whole HTTP response as a server would send it, read by the client through its
// byte source from memory: status line, header fields, and the body framed by its length, by
// chunks or by the end of the data. The read must end, the body must stay within its buffer, an
// accepted response must carry a body and no error, and a refused one must say why (a response
// without a body is the one refusal with nothing wrong in it).
#include "framework/net/qelHTTPClient.h"
#include "fuzz/support/fuzzProcess.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One client for the process: its buffers take 5 MiB.
    static qelHTTPClient* const client = new qelHTTPClient;
    client->resetError();
    const bool accepted =
        client->responseOfBytes(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    fuzz::noteVerdict(accepted);

    // The narrow form holds the body's bytes, zeros included; a refusal leaves the empty text.
    const kavoStr& text = client->getResponse();
    text.c();
    const unsigned int body = text.getLenC();
    fuzz::check(body <= qelHTTPClient::kBodyBytes, "the body stays within its buffer");
    fuzz::check(body <= size, "the body comes from the input");
    if (accepted) {
        fuzz::check(client->getLastError() == 0 && body > 0, "an accepted response has a body and no error");
    } else {
        fuzz::check(client->getLastError() != 0 || body == 0, "a refused response with a body says why");
    }
    fuzz::check(client->getResponseHeader().isEmpty(), "the response header text stays empty");
    return 0;
}

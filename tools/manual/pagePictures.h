#pragma once

// The instrument editor's six pages as pictures: an instance built through the plug-in's entry in
// this process, its editor opened on the kit's image frame (redraws go into a cairo image surface,
// no display needed), and each page shown in turn and copied out of the frame's back buffer. The
// instance reads the factory data (sound set and skins) under KAVO_APP_DATA_ROOT; the caller points
// that and the user folders where it wants them before the first picture.
//
//     tPagePictures pictures(200);                   // the editor at 200 %
//     if (!pictures.ready()) ... pictures.error() ...
//     cairo_surface_t* melody = pictures.take("melody");  // the caller destroys it

#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

// The pages the pictures show, in the order of the editor's page buttons; the melody and drum pages
// are the edit page of a melody and of a drum channel.
const std::vector<std::string>& pictureNames();

class tPagePictures {
public:
    // Opens the instance and its editor in the skin at the interface scale (percent).
    explicit tPagePictures(int percent, const std::string& skin = "Default");
    ~tPagePictures();
    tPagePictures(const tPagePictures&) = delete;
    tPagePictures& operator=(const tPagePictures&) = delete;

    bool ready() const { return problem.empty(); }
    const std::string& error() const { return problem; }

    // The whole window showing the named page, as an opaque RGB image surface of the window's size
    // in device pixels; null for a name of no page, when the editor did not open or when the page
    // drew nothing but one colour (error() says).
    cairo_surface_t* take(const std::string& page);

private:
    struct tRig;
    std::unique_ptr<tRig> rig;
    std::string problem;
};

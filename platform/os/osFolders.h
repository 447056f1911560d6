// The current user's standard folders.
//
// Paths come back without a trailing "/" (the root stays "/"). A query that finds no folder
// returns false and leaves its output untouched. Every value is read through osEnvironment().
//
//   application support  $KAVO_USER_DATA_ROOT, else $XDG_DATA_HOME, else home + "/.local/share"
//   caches               $XDG_CACHE_HOME, else home + "/.cache"
//   temporary            $TMPDIR when it names an existing folder, else "/tmp" when it exists
//   home                 $HOME, else the user database's home of the current user
//
// An empty value counts as unset, and so does a relative XDG value, as the XDG rules say. The
// application support and caches folders are created (with their parents) when missing; the
// temporary folder never is.
//
// The machine's application data (factory files that an installation puts in place) has a root
// of its own, which is only looked up, never created:
//
//   application data     $KAVO_APP_DATA_ROOT, taken as it is; else the first of these whose
//                        product folder holds the product's data (a file with one of its factory
//                        extensions): the data folder of the prefix the library was installed
//                        into (<prefix>/share for a library in <prefix>/lib/vst/, by the path it
//                        was loaded from and by the file that path leads to), then the folders of
//                        $XDG_DATA_DIRS (default "/usr/local/share:/usr/share"); else the first of
//                        them. Never the user's data home: the user folder lies there.
#pragma once

#include <string>
#include <vector>

// Folder numbers of the platform's standard-folder query.
inline constexpr int kOsFolderCaches = 13;
inline constexpr int kOsFolderApplicationSupport = 14;

// One of the folders numbered above; false for any other number.
bool osStandardFolder(int folderNumber, std::string* path);
bool osTemporaryFolder(std::string* path);
bool osHomeFolder(std::string* path);
// Where the application data root was found: the root (always a path, without a trailing "/"),
// every root looked at in order, and whether the root holds the product's data.
struct OsApplicationData {
    std::string root;
    std::vector<std::string> searched;
    bool found = false;
};

// The application data root for the product whose folder, relative to the root, is given (such as
// "Maker/Product"). factoryExtensions (such as ".bnk"): a product folder holds the product's data
// when it holds a file of one of them; none given, when it exists. libraryPath: the file the code
// was loaded from (empty: no prefix to look in).
OsApplicationData osFindApplicationData(const std::string& productFolder,
                                        const std::vector<std::string>& factoryExtensions,
                                        const std::string& libraryPath);
// The root alone, for the library this code is part of.
std::string osApplicationDataRoot(const std::string& productFolder,
                                  const std::vector<std::string>& factoryExtensions = {});
// The path of the file this code was loaded from (the plug-in library, or the program it is
// linked into), as the loader knows it; empty when it cannot tell.
std::string osLibraryPath();

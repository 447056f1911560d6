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
//   application data     $KAVO_APP_DATA_ROOT, else the first of the XDG data home ($XDG_DATA_HOME,
//                        else home + "/.local/share"), "/usr/local/share" and "/usr/share" that
//                        holds the product's folder, else "/usr/share"
#pragma once

#include <string>

// Folder numbers of the platform's standard-folder query.
inline constexpr int kOsFolderCaches = 13;
inline constexpr int kOsFolderApplicationSupport = 14;

// One of the folders numbered above; false for any other number.
bool osStandardFolder(int folderNumber, std::string* path);
bool osTemporaryFolder(std::string* path);
bool osHomeFolder(std::string* path);
// The application data root for the product whose folder, relative to the root, is given (such as
// "Maker/Product"). Always a path, without a trailing "/".
std::string osApplicationDataRoot(const std::string& productFolder);

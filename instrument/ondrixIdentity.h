// The instrument's identity: what hosts, the preference store and the data folders know it by.
#pragma once

#include <cstdint>

inline constexpr int32_t kOndrixWrapperId = 5;
inline constexpr const char* kOndrixProduct = "Ondrix";
inline constexpr uint32_t kOndrixVersion = 0x01040700; // 1.4.7.0
inline constexpr int32_t kOndrixUniqueId = 0x5A4D4B54; // 'ZMKT'
inline constexpr const char* kOndrixBundleId = "com.kestrova.ondrix";
// Below the maker's folder in the application data and the user data.
inline constexpr const char* kOndrixFolderName = "Ondrix";
// The extensions of the factory bank files (samples, wavetables, patches): a data folder that
// holds one of them holds the instrument's sound set.
inline constexpr const char* kOndrixFactoryExtensions[] = {".smp", ".wvt", ".pth"};

// The host-visible record.
inline constexpr int32_t kOndrixPrograms = 1;
inline constexpr int32_t kOndrixHostParams = 128;
inline constexpr int32_t kOndrixInputs = 0;
inline constexpr int32_t kOndrixOutputs = 4; // the main and the sub stereo pair

// The title of the instrument's error boxes.
inline constexpr const char* kOndrixErrorTitle = "Kestrova Ondrix";

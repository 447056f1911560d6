#pragma once

// A temporary application folder for the bank loaders, the log lines they write and the error
// boxes they show. Every bank is freed when the fixture goes.

#include "framework/core/kavoLog.h"
#include "instrument/files/byteSwap.h"
#include "instrument/files/sampleList.h"
#include "instrument/files/wavetableList.h"
#include "tests/support/tempFolder.h"
#include "tools/soundset/bankImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class BankFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = temp.file("app/Kestrova/Ondrix/");
        std::filesystem::create_directories(folder);
        previousSink = _logSetSink([this](const char* line) { lines.emplace_back(line); });
    }
    void TearDown() override {
        freeWavetableBanks();
        freeSampleBanks(true);
        _logSetSink(previousSink);
    }

    void put(const std::string& name, const tBankImage& image) const {
        std::ofstream(folder + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    kavoStr appFolder() const { return folder.c_str(); }

    // The error boxes shown so far, as "message - path".
    std::vector<std::string> boxes() const {
        std::vector<std::string> shown;
        for (const std::string& line : lines) {
            if (line.rfind("[ERROR] ", 0) == 0 && line.find(" - ") != std::string::npos)
                shown.push_back(line.substr(8, line.size() - 9));
        }
        return shown;
    }
    std::string box(const std::string& message, const std::string& file) const {
        return message + " - " + folder + file;
    }
    // The number of log lines that hold the text.
    int logged(const std::string& text) const {
        int count = 0;
        for (const std::string& line : lines)
            count += line.find(text) != std::string::npos;
        return count;
    }

    tTempFolder temp;
    std::string folder;
    std::vector<std::string> lines;
    kavoLogSink previousSink;
};

// Writes a number over the image at offset, in the image's byte order.
template <typename T>
void poke(tBankImage& image, size_t offset, T value, tByteOrder order = tByteOrder::machine) {
    const T ordered = byteSwappedIf(order == tByteOrder::reversed, value);
    std::memcpy(image.data() + offset, &ordered, sizeof(T));
}

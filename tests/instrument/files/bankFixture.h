#pragma once

// A temporary application folder for the bank loaders, the log lines they write and the error
// boxes they show. Every bank is freed when the fixture goes.

#include "instrument/files/byteSwap.h"
#include "instrument/files/patchList.h"
#include "instrument/files/sampleList.h"
#include "instrument/files/wavetableList.h"
#include "tests/support/alertRecorder.h"
#include "tests/support/logLines.h"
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
    }
    void TearDown() override {
        freePatchBanks();
        freeWavetableBanks();
        freeSampleBanks(true);
    }

    void put(const std::string& name, const tBankImage& image) const {
        std::ofstream(folder + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    kavoStr appFolder() const { return folder.c_str(); }

    // The error boxes shown so far, as "message - path"; each also went to the log first.
    std::vector<std::string> boxes() const {
        std::vector<std::string> shown;
        const std::vector<OsAlertRequest> alerts = alertRecorder.alerts();
        for (size_t i = alertsBefore; i < alerts.size(); ++i) {
            const OsAlertRequest& alert = alerts[i];
            EXPECT_EQ(alert.message, "Kestrova Ondrix");
            EXPECT_EQ(alert.style, OsAlertStyle::critical);
            std::string text = alert.informative;
            const size_t gap = text.find("\n\n");
            if (gap != std::string::npos) text.replace(gap, 2, " - ");
            EXPECT_GE(log.count("[ERROR] " + text + "\n"), 1) << text;
            shown.push_back(text);
        }
        return shown;
    }
    // Exactly one box with the message for the file, or none for an empty message.
    void expectBox(const std::string& message, const std::string& file) const {
        if (message.empty())
            EXPECT_EQ(boxes(), std::vector<std::string>{});
        else
            EXPECT_EQ(boxes(), std::vector<std::string>{box(message, file)});
    }
    // Forgets the lines and boxes so far.
    void clear() {
        log.clear();
        alertsBefore = alertRecorder.alerts().size();
    }
    std::string box(const std::string& message, const std::string& file) const {
        return message + " - " + folder + file;
    }
    // The number of log lines that hold the text.
    int logged(const std::string& text) const { return log.count(text); }

    tTempFolder temp;
    std::string folder;
    tLogLines log;
    tAlertRecorder alertRecorder;
    size_t alertsBefore = 0;
};

// Writes a number over the image at offset, in the image's byte order.
template <typename T>
void poke(tBankImage& image, size_t offset, T value, tByteOrder order = tByteOrder::machine) {
    const T ordered = byteSwappedIf(order == tByteOrder::reversed, value);
    std::memcpy(image.data() + offset, &ordered, sizeof(T));
}

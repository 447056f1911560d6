/*
 * Holds, for each pair of a starting state and a way of resetting, the three digests that
 * gmReset_test.cpp expects after the General MIDI resets: one over the program record, one over
 * every channel's MIDI controller state and one over the live engine state. The test walks its
 * starting states in the outer loop and its resets in the inner loop. It compares its own digests
 * with these rows by position and also checks each row's two labels, so the rows must keep that
 * order. Rows that repeat the same digests show different resets reaching the same state from one
 * start.
 */
#pragma once

// Digests of the state after the General MIDI resets, per starting state and way of
// resetting, as gmReset_test.cpp takes them. Written by that test with
// ONDRIX_WRITE_RESET_FIXTURE (and clang-formatted); never edited by hand.

#include <cstdint>

// One expected result: `start` and `reset` must equal the test's own labels for the case, and
// `program`, `midi` and `live` are what programDigest, midiDigest and liveDigest return.
struct tResetFixture {
    const char* start;
    const char* reset;
    uint64_t program, midi, live;
};

// The 21 rows are 3 starts times 7 resets, read in order by a running index. A case added to or
// removed from the test's lists means writing the whole table again rather than editing a row. In
// the bend start, the vendor GS reset row's program and live digests differ from those of the
// other single resets.
inline constexpr tResetFixture kResetFixture[] = {
    {"start", "GM System On", 0x8AE7A5800087AAC0ull, 0x171DD4B636BD660Cull, 0xDBB3A7317ADC78AEull},
    {"start", "GS reset", 0x8AE7A5800087AAC0ull, 0x171DD4B636BD660Cull, 0xDBB3A7317ADC78AEull},
    {"start", "vendor GM reset", 0x8AE7A5800087AAC0ull, 0x171DD4B636BD660Cull, 0xDBB3A7317ADC78AEull},
    {"start", "vendor GS reset", 0x8AE7A5800087AAC0ull, 0x171DD4B636BD660Cull, 0xDBB3A7317ADC78AEull},
    {"start", "both, then a program change and a note", 0xC1FF8A6AF90DEAB8ull, 0xF43B902DBBEA5AE5ull,
     0xC4AA92B91F96D3B1ull},
    {"start", "20 resets at once", 0x8AE7A5800087AAC0ull, 0x171DD4B636BD660Cull, 0xDBB3A7317ADC78AEull},
    {"start", "resets around a note", 0x8AE7A5800087AAC0ull, 0x171DD4B636BD660Cull, 0xDBB3A7317ADC78AEull},
    {"song", "GM System On", 0x235D5CE22C6D03F4ull, 0x171DD4B636BD660Cull, 0xECF736BAC28147A1ull},
    {"song", "GS reset", 0x235D5CE22C6D03F4ull, 0x171DD4B636BD660Cull, 0xECF736BAC28147A1ull},
    {"song", "vendor GM reset", 0x235D5CE22C6D03F4ull, 0x171DD4B636BD660Cull, 0xECF736BAC28147A1ull},
    {"song", "vendor GS reset", 0x235D5CE22C6D03F4ull, 0x171DD4B636BD660Cull, 0xECF736BAC28147A1ull},
    {"song", "both, then a program change and a note", 0xA3E3E4CEA586B274ull, 0x6122D23A9A211CB8ull,
     0x11E45FAFC362FB9Eull},
    {"song", "20 resets at once", 0x235D5CE22C6D03F4ull, 0x171DD4B636BD660Cull, 0xECF736BAC28147A1ull},
    {"song", "resets around a note", 0x235D5CE22C6D03F4ull, 0x171DD4B636BD660Cull, 0xECF736BAC28147A1ull},
    {"bend drives the master volume", "GM System On", 0x4972E0F098AB5300ull, 0x171DD4B636BD660Cull,
     0x60453EA9EF0A6FCEull},
    {"bend drives the master volume", "GS reset", 0x4972E0F098AB5300ull, 0x171DD4B636BD660Cull,
     0x60453EA9EF0A6FCEull},
    {"bend drives the master volume", "vendor GM reset", 0x4972E0F098AB5300ull, 0x171DD4B636BD660Cull,
     0x60453EA9EF0A6FCEull},
    {"bend drives the master volume", "vendor GS reset", 0x1AE4018630432DA4ull, 0x171DD4B636BD660Cull,
     0x7BAE57E2B3B484AAull},
    {"bend drives the master volume", "both, then a program change and a note", 0x1FABE5B924CAA578ull,
     0x6122D23A9A211CB8ull, 0x11AABD41FDC82A51ull},
    {"bend drives the master volume", "20 resets at once", 0x4972E0F098AB5300ull, 0x171DD4B636BD660Cull,
     0x60453EA9EF0A6FCEull},
    {"bend drives the master volume", "resets around a note", 0x4972E0F098AB5300ull, 0x171DD4B636BD660Cull,
     0x60453EA9EF0A6FCEull},
};

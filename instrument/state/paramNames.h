#pragma once

// The value names that parameter texts show. The rate names line up entry by entry with the step
// and period tables of dsp/lookupTables.h.

inline constexpr const char* noteName[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
inline constexpr const char* chanModeName[2] = {"Melody", "Drum"};
inline constexpr const char* seqOrderSig[3] = {"As Played", "Note Up", "Note Down"};
// Straight values; "Seq.Triplet" plays each as a triplet.
inline constexpr const char* seqRateSig[8] = {"1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128"};
inline constexpr const char* seqSyncSig[3] = {"BPM", "FIRST", "RETRIG"};
inline constexpr const char* lfoWaveName[10] = {"SIN hi-lo", "SIN lo-hi", "TRI hi-lo", "TRI lo-hi",
                                                "SAW up",    "SAW down",  "SQR hi-lo", "SQR lo-hi",
                                                "RND glide", "RND hold"};
inline constexpr const char* lfoRateSig[27] = {"8/1",  "4/1D",  "8/1T",  "4/1",  "2/1D",  "4/1T",  "2/1",
                                               "1/1D", "2/1T",  "1/1",   "1/2D", "1/1T",  "1/2",   "1/4D",
                                               "1/2T", "1/4",   "1/8D",  "1/4T", "1/8",   "1/16D", "1/8T",
                                               "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T"};
inline constexpr const char* arpPattern[8] = {"Up",      "Down",      "Up-Down",   "Up-Down 2",
                                              "Down-Up", "Down-Up 2", "As Played", "Random"};
inline constexpr const char* arpRateSig[18] = {"1/1D", "1/2D", "1/4D", "1/8D", "1/16D", "1/32D",
                                               "1/1",  "1/2",  "1/4",  "1/8",  "1/16",  "1/32",
                                               "1/1T", "1/2T", "1/4T", "1/8T", "1/16T", "1/32T"};
// Step codes 49..52: the tie and release marks.
inline constexpr int firstTieCode = 49;
inline constexpr const char* stepTieName[4] = {"===", "==|", "|__", "`"};

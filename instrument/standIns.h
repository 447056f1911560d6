#pragma once

// The answers of the stand-ins whose results steer the start-up, as a fresh user folder would give
// them. Tests change them before they build an instance.
struct tStandInAnswers {
    bool patchColorLoaded = false; // no colour file yet: the start-up writes one
    int userBanks = 0;             // user banks the loader finds: empty categories after the factory ones
};

extern tStandInAnswers standInAnswers;

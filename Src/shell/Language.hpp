// The language test (English or Norwegian resources) and the platform test.
#pragma once

// True when the host reports the language code "NOR" exactly.
bool IsNorwegianLanguage();
// True in a macOS build.
bool IsMacPlatform();
// Resource id N in English, N + 20 in Norwegian.
inline int LocalizedId(int englishId, bool norwegian) {
    return norwegian ? englishId + 20 : englishId;
}

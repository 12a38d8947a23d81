// Every message that opening a file may show, for the checks that any input ends in one of
// them or in a load.
#pragma once

inline const char* const kOpenMessages[] = {
    "Cannot open '%s'.",
    "'%s' is not a WAVE format file.",
    "Cannot find audio format in '%s'.",
    "Bad audio format in '%s'.",
    "Error reading audio format in '%s'.",
    "Bad file format for '%s'.",
    "'%s' is not in PCM audio format.",
    "'%s' is not monoaural.",
    "No sample data for '%s'.",
    "Cannot get sample data for '%s'.",
    "Error reading sample data for '%s'.",
};

// The folder the content is read from, as the start of its file names.
#pragma once

// "Data" and the separator between a folder and a file name: a backslash on Windows, a slash
// elsewhere. A string literal, so that names are joined where they are written:
// DATA_FOLDER "theme.mp3".
#ifdef _WIN32
#define DATA_FOLDER "Data\\"
#else
#define DATA_FOLDER "Data/"
#endif

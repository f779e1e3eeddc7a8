#pragma once

// How file names arrive on the command line. On POSIX systems a name is bytes, not always
// UTF-8, and is kept as typed; on Windows names are Unicode text, passed on as UTF-8 (the
// program's own file layer turns it back into UTF-16).
bool ArgumentsAreBytes();

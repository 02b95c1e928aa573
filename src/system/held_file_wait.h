// How long a file another opener holds is waited for, wherever one is: the score file's lock, and on
// Windows a score file or a record file another program holds open sharing it too little.
#pragma once

// A lock is held by another copy only while it reads or rewrites four bytes, and antivirus, backup and
// sync tools hold a file they look at for a moment: tries 10 ms apart for about 200 ms see either let
// go, and one held longer than that is not waited for.
constexpr int HeldFileTries = 20;
constexpr int HeldFileNapMs = 10;

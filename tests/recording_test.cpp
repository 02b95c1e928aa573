// Recordings: the text round-trips every key byte, a bad text is refused at its line, and a game
// recorded through the level sequence replays to the same end without touching the score file.
#include "app/recording.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/replay.h"
#include "app/sequence.h"
#include "app/session.h"
#include "console/keycodes.h"
#include "fixture.h"
#include "whole_game.h"
#include "workdir.h"

namespace {

// Checks a recording as text and as a game. The text tests build a Recording, write it with
// recordingText and read it back through this helper, or feed bad text to readRecording and look
// at the line and words of the refusal. The game tests drive runGame through the shared session
// and the headless console and clock: one run fills session.taken, which is then handed back as
// session.watched and replayed. Those globals outlive a run, so they have to be set back between
// runs and after each test.
Recording roundTrip(const Recording& r)
{
    const std::string text = recordingText(r);
    Recording back;
    RecordingError error;
    // The byte count is passed with the pointer, so the end of the text comes from its size. A
    // refusal only marks the test as failed; back is still returned, and the caller's own checks
    // go on from there.
    EXPECT_TRUE(readRecording(text.data(), text.size(), back, error))
        << error.line << ": " << error.what << "\n"
        << text;
    return back;
}

TEST(RecordingText, RoundTripsEveryKeyByteAndEveryRunInShortLines)
{
    std::vector<std::vector<uint8_t>> cases;
    cases.push_back({});
    std::vector<uint8_t> everyByte;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<uint8_t>(b));
    cases.push_back(everyByte);
    // Runs of each kind of token, at the lengths where the run form starts to pay, and a long one.
    for (uint8_t b :
         {uint8_t(NoKeyByte), uint8_t(EscKey), uint8_t('6'), uint8_t('\\'), uint8_t('_'), uint8_t(0)})
        for (size_t n : {1, 2, 3, 4, 5, 99, 100000}) cases.push_back(std::vector<uint8_t>(n, b));
    // Each key list travels with the same extreme header and end values, so a failure on one list
    // points to its keys.
    for (const auto& keys : cases) {
        Recording r;
        // The largest seed that is accepted; 4294967296 is refused as out of range in the table of
        // bad texts.
        r.seed = 4294967295u;
        r.keys = keys;
        r.outcome = EndLost;
        r.level = 3;
        // The lowest int32_t, written as a subtraction because 2147483648 does not fit an int and
        // so cannot simply be negated as one.
        r.score = -2147483647 - 1;
        const Recording back = roundTrip(r);
        EXPECT_EQ(back.seed, r.seed);
        EXPECT_EQ(back.keys, r.keys);
        EXPECT_EQ(back.outcome, EndLost);
        EXPECT_EQ(back.level, 3);
        EXPECT_EQ(back.score, r.score);
        const std::string text = recordingText(r);
        // Walks the text from line feed to line feed. The difference nl - start is the line's
        // length without its line feed, so 80 characters plus the line feed still pass.
        for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            EXPECT_LE(nl - start, 80u) << text.substr(start, nl - start);
    }
    // With the outcome left at its default, the end line carries the frame count alone, without
    // outcome, level or score. The frame with no key is written as an underscore, so two frames
    // give "6_".
    Recording open;
    open.keys = {'6', NoKeyByte};
    EXPECT_EQ(roundTrip(open).outcome, EndUnknown);
    EXPECT_EQ(recordingText(open), "quendrax-recording 1\nseed 0\nkeys 6_\nend frames 2\n");
}

// A game of 20,000 frames with a key every third of a second fits in 4 kB.
TEST(RecordingText, AWholeGameFitsInFourKilobytes)
{
    Recording r;
    r.seed = 123456789;
    // Frames 0, 33, 66 and 99 take '6', '6', '9' and '8', then the pattern starts over. That makes
    // 607 keys in 20,000 frames, with runs of 32 empty frames between them, which is what the run
    // form has to shorten.
    for (int frame = 0; frame < 20000; ++frame)
        r.keys.push_back(frame % 33 == 0 ? "6698"[frame / 33 % 4] : NoKeyByte);
    r.outcome = EndCompleted;
    r.level = 6;
    r.score = 79609;
    EXPECT_LT(recordingText(r).size(), 4096u);
}

TEST(RecordingText, RefusesABadTextAtItsLine)
{
    const std::string head = "quendrax-recording 1\nseed 7\n";
    // Each text is meant to break one rule, and the line is where the reader notices it, which for
    // a missing end is past the last line given. Two cases fix the order of the checks on a run: a
    // count of thirty digits is still reported as too many frames, so it must not wrap round to a
    // small number, while a count over the limit followed by a bad key is reported as a bad run.
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* says;
    } cases[] = {
        {"empty", "", 1, "not a quendrax recording"},
        {"not a recording", "P6\n80 25\n", 1, "not a quendrax recording"},
        {"another version", "quendrax-recording 2\nseed 7\nend frames 0\n", 1, "format version '2'"},
        {"cut short in the header", "quendrax-recording 1\nse", 2, "cut short: the line has no end"},
        {"no end line", head + "keys 666\n", 4, "cut short: no end line"},
        {"the last line unended", head + "keys 6\nend frames 1", 4, "cut short: the line has no end"},
        {"fewer keys than the end says", head + "keys 66\nend frames 3\n", 4, "cut short: keys of 2 frames"},
        {"more keys than the end says", head + "keys 666\nend frames 2\n", 4, "more frames than it says"},
        {"a malformed line", head + "keys 6\nkey 6\nend frames 1\n", 4, "malformed line 'key 6'"},
        {"an empty keys line", head + "keys \nend frames 0\n", 3, "a keys line with no keys"},
        {"a space in the keys", head + "keys 6 6\nend frames 2\n", 3, "key ' 6' outside the notation"},
        {"a bad escape", head + "keys \\q\nend frames 1\n", 3, "key '\\q' outside the notation"},
        {"upper-case hex", head + "keys \\xAB\nend frames 1\n", 3, "outside the notation"},
        {"a run of one", head + "keys \\1_\nend frames 1\n", 3, "a run is"},
        {"a run of a run", head + "keys \\2\\3_\nend frames 6\n", 3, "a run is"},
        {"a count with a leading zero", head + "keys \\02_\nend frames 2\n", 3, "a run is"},
        {"a run with no key", head + "keys 6\\12\nend frames 13\n", 3, "a run is"},
        {"a control byte", head + "keys 6\t\nend frames 2\n", 3, "key '\\x09' outside the notation"},
        {"a byte above ASCII", head + "keys \xc3\xa9\nend frames 1\n", 3, "outside the notation"},
        {"a seed out of range", "quendrax-recording 1\nseed 4294967296\nend frames 0\n", 2,
         "seed 4294967296 out of range"},
        {"a signed seed", "quendrax-recording 1\nseed -1\nend frames 0\n", 2, "malformed seed"},
        {"a seed with a leading zero", "quendrax-recording 1\nseed 07\nend frames 0\n", 2, "malformed seed"},
        {"too many frames", head + "keys \\10000001_\nend frames 10000001\n", 3, "more than 10000000 frames"},
        {"a run past any count", head + "keys \\123456789012345678901234567890_\nend frames 1\n", 3,
         "more than 10000000 frames"},
        {"a run past the limit with a bad key", head + "keys \\10000001\\q\nend frames 1\n", 3, "a run is"},
        {"too many frames by lines", head + "keys \\9999999_\nkeys __\nend frames 10000001\n", 4,
         "more than 10000000 frames"},
        {"a won game below level 6", head + "end frames 0 outcome completed level 5 score 1\n", 3,
         "cannot be"},
        {"a lost game at level 6", head + "end frames 0 outcome lost level 6 score 1\n", 3, "cannot be"},
        {"a half end line", head + "end frames 0 outcome lost\n", 3, "malformed end line"},
        {"a score too large", head + "end frames 0 outcome lost level 1 score 2147483648\n", 3,
         "malformed end line"},
        {"text after the end", head + "end frames 0\n\n", 4, "text after the end line"},
    };
    // A fresh Recording and error for each case keep one refusal from showing through in the next.
    for (const Case& c : cases) {
        Recording r;
        RecordingError error;
        EXPECT_FALSE(readRecording(c.text.data(), c.text.size(), r, error)) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what << ": " << error.what;
        // Only a part of the message is compared, so the wording around it may change without
        // breaking the case.
        EXPECT_NE(error.what.find(c.says), std::string::npos) << c.what << ": " << error.what;
    }
    // What other programs may write: a carriage return before each line feed, and runs anywhere.
    const std::string crlf = "quendrax-recording 1\r\nseed 7\r\nkeys \\3\\x36_\r\nkeys 6\r\nend frames 5\r\n";
    Recording r;
    RecordingError error;
    EXPECT_TRUE(readRecording(crlf.data(), crlf.size(), r, error)) << error.what;
    // The first keys line is a run of three of the key \x36, which is '6', then one empty frame;
    // the second adds one more '6'. That makes the five frames of the end line. The reader takes
    // the hex form even for a character that could stand as itself.
    EXPECT_EQ(r.keys, (std::vector<uint8_t>{'6', '6', '6', NoKeyByte, '6'}));
}

// The file the game may record over: one whose first line is this format's, read from its first bytes.
TEST(RecordingText, KnowsARecordingByItsFirstLine)
{
    // The version has to match up to the end of the line or of the data: "12" begins with "1" and
    // is still refused, while a carriage return after the 1 is accepted.
    const struct {
        std::string start;
        bool recording;
    } cases[] = {
        {"quendrax-recording 1\nseed 7\n", true},
        {"quendrax-recording 1\r\nseed 7\r\n", true},
        {"quendrax-recording 1", true},  // a file cut short after its first line is still one
        {"quendrax-recording 12\n", false},
        {"quendrax-recording 2\n", false},
        {"quendrax-recording", false},
        {"\x10'\0\0", false},  // a score
        {"#!/bin/sh\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(beginsAsRecording(c.start.data(), c.start.size()), c.recording) << c.start;
}

// What a replay came to against its recorded end, as the driver and the game say it.
TEST(RecordingText, SaysHowAReplayMissesItsRecordedEnd)
{
    Recording r;
    // The recorded frame count is the number of keys, so this recording stands for 300 frames.
    r.keys.assign(300, NoKeyByte);
    // Without a recorded outcome nothing is compared, not even the frames, which differ here as
    // 300 against 100.
    EXPECT_EQ(endMismatch(r, "lost", 1, 0, 100), "") << "no end recorded";
    r.outcome = EndLost;
    r.level = 2;
    r.score = 5423;
    EXPECT_EQ(endMismatch(r, "lost", 2, 5423, 300), "");
    EXPECT_EQ(endMismatch(r, "lost", 2, 5422, 300), "score 5423 recorded, 5422 replayed");
    // Only the values that differ are named, joined by commas in a fixed order; level and score
    // agree here and are left out.
    EXPECT_EQ(endMismatch(r, "playing", 2, 5423, 299),
              "outcome lost recorded, playing replayed, frames 300 recorded, 299 replayed");
}

// Puts the session and the replay's own state back after each test, before the base fixture's
// teardown, so that a test that sets session.replaying does not leave the next one watching a
// replay.
struct RecordedGame : WorkDirTest {
    void TearDown() override
    {
        session = Session{};
        resetReplay();
        WorkDirTest::TearDown();
    }
};

TEST_F(RecordedGame, ReplaysToItsRecordedEndWithItsScreensAndNoScoreFile)
{
    // Played and recorded: the keypad's codes are recorded as the bytes the frames saw.
    session.recording = true;
    // The game takes its seed from the clock, which is why the recording is expected to hold seed
    // 21 below.
    headlessClock.next = WholeGameSeed;
    headless.keys = {'x'};
    std::vector<uint8_t> frameKeys;
    // The index runs on through all the levels, since levelEnds holds positions in the whole key
    // list and not lengths. The 'x' before the first frame, the 'k' after each level and the 'w'
    // at the end are read outside the frames, so they are kept out of frameKeys.
    size_t frame = 0;
    for (size_t end : levelEnds) {
        for (; frame < end; ++frame) {
            // Swaps each planned '6' for the keypad's right key, which steps the same way but has
            // another code. The expected byte is keyByte of that code, as it stands before
            // translateKey turns it into '6'.
            const int code = wholeGameKeys[frame] == '6' ? int{KeyPadRight} : int{wholeGameKeys[frame]};
            headless.keys.push_back(code);
            frameKeys.push_back(keyByte(code));
        }
        headless.keys.push_back('k');
    }
    headless.keys.push_back('w');
    runGame();
    ASSERT_EQ(bf.level, 6);
    const int32_t score = bf.score;
    EXPECT_EQ(session.taken.seed, 21u);
    EXPECT_EQ(session.taken.keys, frameKeys);
    EXPECT_EQ(session.taken.outcome, EndCompleted);
    EXPECT_EQ(session.taken.score, score);
    ::remove("save.dat");

    // Watched: the same game from the recording alone, the clock elsewhere and no key pressed.
    const Recording recorded = session.taken;
    // Clears session.taken too, which is why the recording was copied out first.
    session = Session{};
    session.replaying = true;
    session.watched = recorded;
    resetBattlefield();
    resetHeadless();
    resetHeadlessClock();
    // A clock far from the recorded seed: a replay that took its seed from here would play a
    // different game and miss the score.
    headlessClock.next = 999;
    highScore = 0;
    runGame();
    EXPECT_EQ(bf.level, 6);
    EXPECT_EQ(bf.score, score);
    EXPECT_EQ(headless.flushes, 396) << "every frame drawn at 1x";
    EXPECT_EQ(headless.refreshes, 7) << "title, five level screens, winner";
    EXPECT_EQ(headless.shownScreens.back()[10].find("YOU ARE A WINNER!!!") != std::string::npos, true);
    EXPECT_EQ(headless.watchLine, "QUENDRAX replay 1x, the end: any key");
    EXPECT_EQ(replayMismatch(), "");
    // The file was removed after the recorded game, so finding one now would mean that the replay
    // wrote it.
    struct stat st;
    EXPECT_NE(stat("save.dat", &st), 0) << "a replay writes no score file";

    // Watched again with a score in its end line that the game does not reach: said at the end.
    session.watched.score = score + 1;
    // The session is kept this time, so the replay's progress has to be rewound on its own before
    // the same recording can run again from its first frame.
    resetReplay();
    resetBattlefield();
    resetHeadless();
    highScore = 0;
    runGame();
    // Outcome, level and frames still agree, so the score is the only difference named; the watch
    // line shows the same words.
    const std::string missed =
        "score " + std::to_string(score + 1) + " recorded, " + std::to_string(score) + " replayed";
    EXPECT_EQ(replayMismatch(), missed);
    EXPECT_EQ(headless.watchLine, "QUENDRAX replay 1x, " + missed + "; any key");
}

TEST_F(RecordedGame, WatcherKeysPauseStepSpeedUpAndEnd)
{
    Recording r;
    r.seed = 5;
    // Six hundred empty frames and no recorded outcome: the replay is long enough to be ended by
    // the watcher's key and not by running out.
    r.keys.assign(600, NoKeyByte);
    session.replaying = true;
    session.watched = r;
    // The title's hold takes the first keys: faster twice, pause, two steps, go on, then end.
    headless.keys = {'+', '+', ' ', '.', '.', ' ', NoKey, NoKey, 'q'};
    runGame();
    EXPECT_TRUE(replayEnded());
    EXPECT_EQ(headless.refreshes, 1) << "the title only: the ended replay shows nothing more";
    // Two presses of '+' take 1x to 4x. The line shows neither a pause nor an end message, because
    // the second space let the replay go on and 'q' left it early.
    EXPECT_EQ(headless.watchLine, "QUENDRAX replay 4x");
}

}  // namespace

// The play loop's own keys: the pause holds play with no frame passing, and the letter block is read on
// the player's layout; either way the rules and the recording see the game as it was played.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sequence.h"
#include "app/session.h"
#include "console/keycodes.h"
#include "console/layouts.h"
#include "whole_game.h"
#include "workdir.h"

namespace {

struct PlayedGame : WorkDirTest {
    void TearDown() override
    {
        session = Session{};
        WorkDirTest::TearDown();
    }

    // Seed 21's whole game, each frame's key as typed() makes it, with extra keys before some frames;
    // returns the game's final score.
    template <typename Typed, typename Before>
    int32_t play(Typed typed, Before before)
    {
        session.recording = true;
        headlessClock.next = WholeGameSeed;
        headless.keys = {'x'};
        size_t frame = 0;
        for (size_t end : levelEnds) {
            for (; frame < end; ++frame) {
                before(frame, headless.keys);
                headless.keys.push_back(typed(wholeGameKeys[frame]));
            }
            headless.keys.push_back('k');
        }
        headless.keys.push_back('w');
        runGame();
        EXPECT_EQ(bf.level, 6);
        return bf.score;
    }
};

std::vector<uint8_t> wholeGameBytes()
{
    return std::vector<uint8_t>(wholeGameKeys, wholeGameKeys + levelEnds[4]);
}

bool showsPaused(const std::vector<std::string>& rows)
{
    for (const std::string& row : rows)
        if (row.find("PAUSED") != std::string::npos) return true;
    return false;
}

TEST_F(PlayedGame, APauseLetsNoFramePassAndReachesNeitherTheRulesNorTheRecording)
{
    const auto asTyped = [](char c) { return int{c}; };
    const int32_t score = play(asTyped, [](size_t, std::vector<int>&) {});
    const int plainFlushes = headless.flushes;
    const size_t plainScreens = headless.shownScreens.size();
    ASSERT_EQ(session.taken.keys, wholeGameBytes());

    session = Session{};
    resetBattlefield();
    resetHeadless();
    resetHeadlessClock();
    highScore = 0;
    ::remove("save.dat");
    // Paused with P, p and the Pause key, once twice in a row; each goes on with the key after it, which
    // does nothing else (an Esc among them).
    const auto pauses = [](size_t frame, std::vector<int>& keys) {
        if (frame == 5) keys.insert(keys.end(), {'p', 'w'});
        if (frame == 100) keys.insert(keys.end(), {'P', EscKey, PauseKey, '6'});
        if (frame == 300) keys.insert(keys.end(), {PauseKey, ' '});
    };
    EXPECT_EQ(play(asTyped, pauses), score);
    EXPECT_EQ(session.taken.keys, wholeGameBytes());
    EXPECT_EQ(headless.flushes, plainFlushes + 4) << "each pause shows the frame again as it goes on";
    ASSERT_EQ(headless.shownScreens.size(), plainScreens + 4);
    int paused = 0;
    for (const auto& rows : headless.shownScreens) paused += showsPaused(rows) ? 1 : 0;
    EXPECT_EQ(paused, 4);
    EXPECT_EQ(headless.watchLine, "") << "the line that said the pause is given back";
}

TEST_F(PlayedGame, TheLettersTypedOnTheLayoutReachTheRulesAsQwertysAtTheirPlaces)
{
    // The planned digits as QWERTY's letters, and those letters as Dvorak types them in their places.
    const auto letter = [](char digit) {
        return digit == '9' ? 'e' : digit == '6' ? 'd' : digit == '3' ? 'c' : 'x';
    };
    const KeyLayout* dvorak = findLayout("dvorak");
    ASSERT_NE(dvorak, nullptr);
    session.layout = dvorak;
    const auto onDvorak = [&](char digit) {
        return int{dvorak->places[std::string(BlockLetters).find(letter(digit))]};
    };
    play(onDvorak, [](size_t, std::vector<int>&) {});
    std::vector<uint8_t> letters;
    for (uint8_t digit : wholeGameBytes())
        letters.push_back(static_cast<uint8_t>(letter(static_cast<char>(digit))));
    EXPECT_EQ(session.taken.keys, letters) << "the recording holds the steps, not the layout's characters";
}

}  // namespace

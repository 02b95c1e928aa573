// quendrax-hall-games: whole, ended games to send to the hall, made by playing the rules with keys of a
// walk that each game's number chooses, and written by the recording writer.
//   quendrax-hall-games FIRST COUNT [--unended] [--seed S]
// prints COUNT recordings one after the other, of games FIRST, FIRST+1, ... (each its own seed and
// keys, so every one is a different game); --unended cuts each short of its end, its end line naming
// no outcome; --seed plays every game on the field of seed S (a daily field, say), each its own walk.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/recording.h"
#include "battlefield/battlefield.h"
#include "battlefield/frame.h"
#include "battlefield/progress.h"
#include "console/keycodes.h"

namespace {

// Enough frames for a walk across every level; a walk that has not ended by then is tried no further.
constexpr size_t MostFrames = 20000;

// The keys of game `number`'s walk, from a generator of its own so that the rules' draws are not
// touched: a step right, up-right or down-right that keeps off the mines it can see, now and then a
// pause, until the walk's own level of carelessness, after which it steps anywhere, mines and all.
struct Walk {
    uint32_t state;
    uint32_t next(uint32_t below)
    {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % below;
    }
    uint8_t key(int32_t carelessFrom)
    {
        static const struct {
            uint8_t key;
            int dx, dy;
        } steps[] = {{'6', 1, 0}, {'9', 1, -1}, {'3', 1, 1}, {'8', 0, -1}, {'2', 0, 1}};
        if (next(10) == 0) return NoKeyByte;
        const uint32_t first = next(3);
        if (bf.level >= carelessFrom || bf.soldiers.length() == 0 || bf.soldiers[0].kind != Player)
            return steps[first].key;
        const Soldier& player = bf.soldiers[0];
        for (uint32_t k = 0; k < 5; ++k) {
            const auto& step = steps[k < 3 ? (first + k) % 3 : k];
            const int x = player.x + step.dx, y = player.y + step.dy;
            if (onField(x, y) && !cellAt(x, y).mine) return step.key;
        }
        return NoKeyByte;
    }
};

// Plays game `number` to its end; false when it did not end within MostFrames.
bool playGame(uint32_t number, const uint32_t* seed, Recording& r)
{
    resetBattlefield();
    r = Recording{};
    r.seed = seed ? *seed : number * 2654435761u;
    Walk walk{number};
    const int32_t carelessFrom = static_cast<int32_t>(1 + walk.next(6));
    seedRandom(r.seed);
    beginGame(1, 0);
    for (;;) {
        startLevel();
        beginLevelPlay();
        FrameResult result = FrameGoOn;
        while (result == FrameGoOn) {
            if (r.keys.size() >= MostFrames) return false;
            r.keys.push_back(walk.key(carelessFrom));
            result = stepFrame(r.keys.back()).result;
        }
        const LevelOutcome outcome = finishLevel(result);
        if (outcome == NextLevel) continue;
        r.outcome = outcome == GameLost ? EndLost : EndCompleted;
        r.level = bf.level;
        r.score = bf.score;
        return true;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bool unended = false, haveSeed = false;
    uint32_t seed = 0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--unended") == 0) unended = true;
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10)), haveSeed = true;
        else argc = 0;
    }
    if (argc < 3) {
        std::fputs("usage: quendrax-hall-games FIRST COUNT [--unended] [--seed S]\n", stderr);
        return 2;
    }
    const uint32_t first = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const uint32_t count = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    Recording r;
    for (uint32_t made = 0, number = first; made < count; ++number) {
        if (!playGame(number, haveSeed ? &seed : nullptr, r)) continue;
        if (unended) r.outcome = EndUnknown, r.keys.resize(r.keys.size() / 2);
        const std::string text = recordingText(r);
        std::fwrite(text.data(), 1, text.size(), stdout);
        ++made;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

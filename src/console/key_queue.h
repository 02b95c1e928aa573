// Keys pressed and not yet read, oldest first: a console that is handed its keys as events (a page's,
// a console window's input records) queues them here for readKey.
#pragma once

// A terminal holds a few kilobytes of input; play reads one key a frame.
constexpr int KeyQueueSize = 256;

struct KeyQueue {
    int keys[KeyQueueSize];
    int first, count;  // where the oldest stands, and how many wait
};

// Adds a key after the others; a flood the queue cannot hold is dropped.
void queueKey(KeyQueue& queue, int key);
// Takes the oldest key, NoKey when none waits.
int takeKey(KeyQueue& queue);
// Throws away every key that waits.
void dropKeys(KeyQueue& queue);

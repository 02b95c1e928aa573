// The key queue of the consoles that are handed their keys.
#include "console/key_queue.h"

#include "console/keycodes.h"

void queueKey(KeyQueue& queue, int key)
{
    if (queue.count == KeyQueueSize) return;
    queue.keys[(queue.first + queue.count) % KeyQueueSize] = key;
    ++queue.count;
}

int takeKey(KeyQueue& queue)
{
    if (queue.count == 0) return NoKey;
    const int key = queue.keys[queue.first];
    queue.first = (queue.first + 1) % KeyQueueSize;
    --queue.count;
    return key;
}

void dropKeys(KeyQueue& queue) { queue.first = queue.count = 0; }

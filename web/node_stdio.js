// Standard output and error written whole under Node.js: Node leaves a pipe non-blocking, so a write
// the reader has no room for yet would fail and the rest of a run's output would be lost.
for (const stream of [process.stdout, process.stderr]) {
    if (stream._handle && stream._handle.setBlocking) stream._handle.setBlocking(true);
}

// How long a test may wait before it counts as hung. Tests never race the
// clock: they use fake timers or wait for their condition, and this limit
// only ends a test that would otherwise wait forever.
export const HANG_MS = 60_000;

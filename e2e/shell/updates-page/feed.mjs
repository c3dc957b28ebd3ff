// Where the update test page looks for its feed: a port on the window's private
// loopback that the test relays to its own feed server.
export const TEST_FEED_PORT = 8797;
export const TEST_FEED_BASE = `http://127.0.0.1:${TEST_FEED_PORT}/feed`;

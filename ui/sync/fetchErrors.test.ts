import { describe, expect, it } from "vitest";
import { plainFetchError } from "./fetchErrors";

describe("plainFetchError", () => {
  const url = "http://127.0.0.1:18431/sync";
  it.each([
    [
      "Request failed: Failed to connect to 127.0.0.1 port 18431 after 0 ms: Couldn't connect to server",
      "Can't reach the sync server at 127.0.0.1:18431",
    ],
    [
      "Request failed: Could not resolve host: sync.example",
      "Can't reach the sync server at 127.0.0.1:18431",
    ],
    ["Request failed: Connection reset by peer", "Can't reach the sync server at 127.0.0.1:18431"],
    [
      "Request failed: SSL certificate problem: self-signed certificate",
      "Can't make a secure connection to the sync server at 127.0.0.1:18431",
    ],
    ["Request failed: something odd", "Can't sync with the server at 127.0.0.1:18431"],
    [
      "The request timed out after 30000 ms",
      "The sync server at 127.0.0.1:18431 did not answer in time",
    ],
    // The host's own messages are already plain.
    [
      "This server is not allowed: http://example.com",
      "This server is not allowed: http://example.com",
    ],
    ["Request cancelled", "Request cancelled"],
  ])("%s", (message, plain) => {
    expect(plainFetchError(message, url)).toBe(plain);
  });

  it("names the host without a port for default ports", () => {
    expect(
      plainFetchError("Request failed: Couldn't connect", "https://sync.example.net/sync"),
    ).toBe("Can't reach the sync server at sync.example.net");
  });
});

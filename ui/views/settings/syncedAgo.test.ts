import { expect, it } from "vitest";
import { syncedAgo } from "./syncedAgo";

it.each([
  [null, "Not synced since the app started"],
  [10_000, "Synced just now"],
  [60_000, "Synced 1 minute ago"],
  [150_000, "Synced 2 minutes ago"],
  [3 * 3_600_000, "Synced 3 hours ago"],
  [2 * 86_400_000, "Synced 2 days ago"],
  // A clock set back shows "just now", never a time in the future.
  [-50_000, "Synced just now"],
])("%s ms ago", (ago, text) => {
  const now = new Date(2026, 11, 31, 12, 0);
  const at = ago === null ? null : new Date(now.getTime() - ago);
  expect(syncedAgo(at, now, "en")).toBe(text);
});

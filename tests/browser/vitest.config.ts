// Browser tests: the built interface in Debian's chromium against a test host
// that relays to the real host code. Run: npx vitest run --config tests/browser/vitest.config.ts
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: ".",
    include: ["tests/browser/**/*.test.ts"],
    environment: "node",
    globalSetup: ["tests/browser/globalSetup.ts"],
    testTimeout: 60000,
    hookTimeout: 120000,
  },
});

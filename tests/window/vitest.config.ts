// Real-window tests: the test build of the app under Xvfb, driven through
// WebKitWebDriver. Run: xvfb-run -a npx vitest run --config tests/window/vitest.config.ts
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: ".",
    include: ["tests/window/**/*.test.ts"],
    environment: "node",
    testTimeout: 120000,
    hookTimeout: 60000,
    fileParallelism: false,
  },
});

// Bundles the in-window benchmarks into one script that the runner injects
// into the app's page through WebDriver; the app's own build is untouched.
import { defineConfig } from "vite";

export default defineConfig({
  build: {
    outDir: "../../build/bench-window",
    emptyOutDir: true,
    target: "safari16",
    lib: { entry: "page.ts", formats: ["iife"], name: "tallyfernBench", fileName: () => "page.js" },
  },
  root: "bench/window",
});

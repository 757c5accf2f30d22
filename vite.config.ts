/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

export default defineConfig({
  root: "ui/assets",
  base: "./",
  plugins: [react()],
  build: {
    outDir: "../../build/ui",
    emptyOutDir: true,
    target: "safari16",
    // The page's content security policy allows no data: URLs.
    assetsInlineLimit: 0,
  },
  test: {
    root: ".",
    include: ["ui/**/*.test.{ts,tsx}", "tests/ui/**/*.test.{ts,tsx}"],
    environment: "node",
  },
});

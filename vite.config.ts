/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import syncHosts from "./sync-hosts.json" with { type: "json" };

// The servers sync may reach are build configuration, shared with the host's
// allow-list: CMake passes its values in the environment.
const hostedSyncHost = process.env.TALLYFERN_HOSTED_SYNC_HOST || syncHosts.hostedSyncHost;
const privateNetworkDomain =
  process.env.TALLYFERN_PRIVATE_NETWORK_DOMAIN || syncHosts.privateNetworkDomain;

// The entry paints the skeleton and imports the frame's chunk; the page asks for that chunk
// while its HTML is still being read, so it has arrived by the time the entry wants it.
const preloadFrameChunk: Plugin = {
  name: "preload-frame-chunk",
  transformIndexHtml: {
    order: "post",
    handler(html, { bundle }) {
      const frame = Object.values(bundle ?? {}).find(
        (output) => output.type === "chunk" && output.name === "render",
      );
      if (!frame) return html;
      const attrs = { rel: "modulepreload", crossorigin: true, href: `./${frame.fileName}` };
      return [{ tag: "link", attrs, injectTo: "head" }];
    },
  },
};

export default defineConfig({
  root: "ui/assets",
  base: "./",
  plugins: [react(), preloadFrameChunk],
  define: {
    __HOSTED_SYNC_HOST__: JSON.stringify(hostedSyncHost),
    __PRIVATE_NETWORK_DOMAIN__: JSON.stringify(privateNetworkDomain),
  },
  build: {
    outDir: "../../build/ui",
    emptyOutDir: true,
    target: "safari16",
    // The page's content security policy allows no data: URLs.
    assetsInlineLimit: 0,
  },
  test: {
    root: ".",
    include: ["ui/**/*.test.{ts,tsx}", "tests/ui/**/*.test.{ts,tsx}", "tests/host/**/*.test.ts"],
    environment: "node",
  },
});

/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import syncHosts from "./sync-hosts.json" with { type: "json" };

// The servers sync may reach are build configuration, shared with the host's
// allow-list: CMake passes its values in the environment.
const hostedSyncHost = process.env.TALLYFERN_HOSTED_SYNC_HOST || syncHosts.hostedSyncHost;
const privateNetworkDomain =
  process.env.TALLYFERN_PRIVATE_NETWORK_DOMAIN || syncHosts.privateNetworkDomain;

export default defineConfig({
  root: "ui/assets",
  base: "./",
  plugins: [react()],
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

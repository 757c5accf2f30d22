// Builds the interface with the test relay compiled in, for the browser tests
// and the views benchmark; the shipped build never has it.
import { execFileSync } from "node:child_process";
import { BROWSER_UI_DIR } from "./testHost";

export function buildBrowserUi(): void {
  execFileSync(
    "npx",
    ["vite", "build", "--logLevel", "warn", "--outDir", BROWSER_UI_DIR, "--emptyOutDir"],
    {
      env: { ...process.env, VITE_TALLYFERN_RELAY: "1" },
      stdio: "inherit",
    },
  );
}

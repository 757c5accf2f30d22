// The folder rule of the lint run, on a small layer order of its own.
import { RuleTester } from "eslint";
import tseslint from "typescript-eslint";
import { describe, expect, it } from "vitest";
import { layers } from "../../scripts/lint/layers.js";

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

const options = [{ root: "/r/ui", layers: ["views/frame", ["views/a", "views/b"], "app", "core"] }];
const tester = new RuleTester({ languageOptions: { parser: tseslint.parser } });

const at = (file: string, code: string) => ({ filename: `/r/ui/${file}`, code, options });

tester.run("layers", layers, {
  valid: [
    at("views/frame/Frame.ts", 'import { a } from "../a/a";'),
    at("views/a/A.ts", 'import { x } from "./x";'),
    at("views/a/A.ts", 'import { store } from "../../app/store";'),
    at("views/a/deep/A.ts", 'import { c } from "../../../core/c";'),
    at("app/store.ts", 'import "react";'),
    at("app/store.ts", 'export * from "../core/c";'),
    // Folders outside the list are not checked.
    at("assets/main.ts", 'import { Frame } from "../views/frame/Frame";'),
    { filename: "/r/tests/t.ts", code: 'import { a } from "../ui/views/a/a";', options },
  ],
  invalid: [
    {
      ...at("core/c.ts", 'import { store } from "../app/store";'),
      errors: [{ messageId: "upward", data: { from: "core", to: "app" } }],
    },
    {
      ...at("views/a/A.ts", 'import { b } from "../b/B";'),
      errors: [{ messageId: "sideways" }],
    },
    {
      ...at("views/b/B.ts", 'export { Frame } from "../frame/Frame";'),
      errors: [{ messageId: "upward" }],
    },
    {
      ...at("app/store.ts", 'const lazy = () => import("../views/a/A");'),
      errors: [{ messageId: "upward" }],
    },
    {
      ...at("views/a/A.ts", 'import type { T } from "../frame/types";'),
      errors: [{ messageId: "upward" }],
    },
  ],
});

describe("the interface's layer order", () => {
  it("names every folder of the interface, so that none escapes the rule", async () => {
    const { readdirSync } = await import("node:fs");
    const config = new URL("../../eslint.config.js", import.meta.url).href;
    const { UI_LAYERS } = (await import(config)) as { UI_LAYERS: (string | string[])[] };
    const listed = new Set(UI_LAYERS.flat());
    const folders = (dir: string) =>
      readdirSync(dir, { withFileTypes: true })
        .filter((entry) => entry.isDirectory())
        .map((entry) => entry.name);
    const present = [
      ...folders("ui").filter((name) => name !== "views"),
      ...folders("ui/views").map((name) => `views/${name}`),
    ];
    expect(present.filter((folder) => !listed.has(folder))).toEqual([]);
  });
});

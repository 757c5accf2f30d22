import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import layerRules from "./scripts/lint/layers.js";

// The interface's folders, top first: each imports only from the layers after
// it, and never from a peer in its own layer.
export const UI_LAYERS = [
  "assets",
  "views/frame",
  [
    "views/settings",
    "views/editor",
    "views/today",
    "views/upcoming",
    "views/notes",
    "views/search",
  ],
  "views/pages",
  "views/tasks",
  "views/projects",
  "views/description",
  "views/pickers",
  "views/keys",
  "views/theme",
  "views/links",
  "views/controls",
  "app",
  "sync",
  "domain",
  "dates",
  "core",
];

export default tseslint.config(
  { ignores: ["build/", "node_modules/"] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", ignoreRestSiblings: true },
      ],
    },
  },
  {
    // Tests may reach any layer to put the real parts together.
    files: ["ui/**/*.{ts,tsx}"],
    ignores: ["**/*.test.{ts,tsx}"],
    plugins: { tallyfern: layerRules },
    rules: { "tallyfern/layers": ["error", { root: "ui", layers: UI_LAYERS }] },
  },
  {
    files: ["**/*.test.{ts,tsx}", "tests/**/*.ts", "bench/**/*.ts"],
    rules: { "@typescript-eslint/no-non-null-assertion": "off" },
  },
  {
    files: ["**/*.{js,mjs}"],
    languageOptions: { globals: { process: "readonly", console: "readonly" } },
  },
);

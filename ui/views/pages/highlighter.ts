// The code highlighter: one theme drawn from the stylesheet's "--code-"
// variables, no grammar at first, and each language's grammar fetched as its
// own chunk the first time a block in that language shows.
import { createBundledHighlighter, createCssVariablesTheme } from "shiki/core";
import { createJavaScriptRegexEngine } from "shiki/engine/javascript";
import type { HighlighterGeneric, LanguageInput } from "shiki/core";

// Keyed by the language ids of the code block's table; aliases never reach
// the highlighter because the block reads its language through that table.
export const GRAMMARS: Record<string, LanguageInput> = {
  bash: () => import("shiki/langs/bash.mjs"),
  c: () => import("shiki/langs/c.mjs"),
  cpp: () => import("shiki/langs/cpp.mjs"),
  css: () => import("shiki/langs/css.mjs"),
  diff: () => import("shiki/langs/diff.mjs"),
  dockerfile: () => import("shiki/langs/dockerfile.mjs"),
  elixir: () => import("shiki/langs/elixir.mjs"),
  go: () => import("shiki/langs/go.mjs"),
  html: () => import("shiki/langs/html.mjs"),
  java: () => import("shiki/langs/java.mjs"),
  javascript: () => import("shiki/langs/javascript.mjs"),
  json: () => import("shiki/langs/json.mjs"),
  kotlin: () => import("shiki/langs/kotlin.mjs"),
  markdown: () => import("shiki/langs/markdown.mjs"),
  php: () => import("shiki/langs/php.mjs"),
  python: () => import("shiki/langs/python.mjs"),
  ruby: () => import("shiki/langs/ruby.mjs"),
  rust: () => import("shiki/langs/rust.mjs"),
  sql: () => import("shiki/langs/sql.mjs"),
  swift: () => import("shiki/langs/swift.mjs"),
  typescript: () => import("shiki/langs/typescript.mjs"),
  yaml: () => import("shiki/langs/yaml.mjs"),
};

const THEME = createCssVariablesTheme({
  name: "tallyfern",
  variablePrefix: "--code-",
  variableDefaults: {},
  fontStyle: true,
});

const createHighlighter = createBundledHighlighter<string, string>({
  langs: GRAMMARS,
  themes: { tallyfern: () => Promise.resolve({ default: THEME }) },
  engine: () => createJavaScriptRegexEngine(),
});

let created: Promise<HighlighterGeneric<string, string>> | null = null;

/** The one highlighter of the page, created on first use. */
export function codeHighlighter(): Promise<HighlighterGeneric<string, string>> {
  created ??= createHighlighter({ themes: ["tallyfern"], langs: [] }).then((highlighter) => {
    // A cold web view can take longer than the per-line limit on its first
    // tokenisation, which would leave the rest of the line uncoloured.
    const tokenize = highlighter.codeToTokens.bind(highlighter);
    highlighter.codeToTokens = (code, options) =>
      tokenize(code, { ...options, tokenizeTimeLimit: 0 });
    return highlighter;
  });
  return created;
}

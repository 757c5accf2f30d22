// The languages a code block can be in, in menu order, and how a stored
// language value is read.

export interface CodeLanguage {
  id: string;
  name: string;
  aliases: readonly string[];
}

export const CODE_LANGUAGES: readonly CodeLanguage[] = [
  { id: "text", name: "Plain text", aliases: ["txt", "plain", "plaintext", "none"] },
  { id: "bash", name: "Bash", aliases: ["sh", "shell", "shellscript", "zsh"] },
  { id: "c", name: "C", aliases: ["h"] },
  { id: "cpp", name: "C++", aliases: ["c++", "hpp", "cc"] },
  { id: "css", name: "CSS", aliases: [] },
  { id: "diff", name: "Diff", aliases: ["patch"] },
  { id: "dockerfile", name: "Dockerfile", aliases: ["docker"] },
  { id: "elixir", name: "Elixir", aliases: ["ex", "exs"] },
  { id: "go", name: "Go", aliases: ["golang"] },
  { id: "html", name: "HTML", aliases: [] },
  { id: "java", name: "Java", aliases: [] },
  { id: "javascript", name: "JavaScript", aliases: ["js", "jsx", "mjs", "cjs"] },
  { id: "json", name: "JSON", aliases: ["jsonc"] },
  { id: "kotlin", name: "Kotlin", aliases: ["kt", "kts"] },
  { id: "markdown", name: "Markdown", aliases: ["md"] },
  { id: "php", name: "PHP", aliases: [] },
  { id: "python", name: "Python", aliases: ["py"] },
  { id: "ruby", name: "Ruby", aliases: ["rb"] },
  { id: "rust", name: "Rust", aliases: ["rs"] },
  { id: "sql", name: "SQL", aliases: [] },
  { id: "swift", name: "Swift", aliases: [] },
  { id: "typescript", name: "TypeScript", aliases: ["ts", "tsx", "mts"] },
  { id: "yaml", name: "YAML", aliases: ["yml"] },
];

const BY_NAME = new Map<string, CodeLanguage>();
for (const language of CODE_LANGUAGES) {
  BY_NAME.set(language.id, language);
  for (const alias of language.aliases) BY_NAME.set(alias, language);
}

const PLAIN = CODE_LANGUAGES[0];

/** An id or alias, in any case and with spaces around, gives its language; anything else plain text. */
export function readCodeLanguage(value: unknown): CodeLanguage {
  if (typeof value !== "string") return PLAIN;
  return BY_NAME.get(value.trim().toLowerCase()) ?? PLAIN;
}

/** The languages whose name, id or one of whose aliases contains the query, in menu order. */
export function matchingLanguages(query: string): CodeLanguage[] {
  const wanted = query.trim().toLowerCase();
  return CODE_LANGUAGES.filter(
    (language) =>
      language.name.toLowerCase().includes(wanted) ||
      language.id.includes(wanted) ||
      language.aliases.some((alias) => alias.includes(wanted)),
  );
}

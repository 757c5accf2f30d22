// The block editor's Markdown export, loaded only when an export asks for it:
// the editor is large.
import type { PageMarkdown } from "../../domain/exportMarkdown";

export async function loadPageMarkdown(): Promise<PageMarkdown> {
  const { createPageMarkdown } = await import("./pageMarkdown");
  return createPageMarkdown();
}

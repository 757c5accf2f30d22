// Page documents as Markdown through the block editor's own export, for the
// Markdown export of the command line. A page this version cannot read is
// left empty rather than guessed at.
import { BlockNoteEditor } from "@blocknote/core";
import { openPageDocument } from "../../domain/pageDocument";
import type { PageMarkdown } from "../../domain/exportMarkdown";
import { pageSchema } from "./pageSchema";

export function createPageMarkdown(): PageMarkdown {
  const editor = BlockNoteEditor.create({ schema: pageSchema });
  return (content) => {
    const document = openPageDocument(content);
    if (document.kind !== "editable" || document.blocks.length === 0) return "";
    return editor.blocksToMarkdownLossy(
      document.blocks as unknown as Parameters<typeof editor.blocksToMarkdownLossy>[0],
    );
  };
}

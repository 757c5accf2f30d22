// The block types a task description may hold, and the round trip to the
// Markdown stored in the task.
import {
  BlockNoteSchema,
  createBulletListItemBlockSpec,
  createCheckListItemBlockSpec,
  createCodeBlockSpec,
  createDividerBlockSpec,
  createHeadingBlockSpec,
  createNumberedListItemBlockSpec,
  createParagraphBlockSpec,
  createQuoteBlockSpec,
  defaultInlineContentSpecs,
  defaultStyleSpecs,
  type BlockNoteEditor,
} from "@blocknote/core";

const HEADING_LEVELS = [1, 2, 3] as const;

export const descriptionSchema = BlockNoteSchema.create({
  blockSpecs: {
    paragraph: createParagraphBlockSpec(),
    heading: createHeadingBlockSpec({ levels: HEADING_LEVELS, allowToggleHeadings: false }),
    quote: createQuoteBlockSpec(),
    codeBlock: createCodeBlockSpec({}),
    bulletListItem: createBulletListItemBlockSpec(),
    numberedListItem: createNumberedListItemBlockSpec(),
    checkListItem: createCheckListItemBlockSpec(),
    divider: createDividerBlockSpec(),
  },
  inlineContentSpecs: defaultInlineContentSpecs,
  styleSpecs: defaultStyleSpecs,
});

export type DescriptionEditorInstance = BlockNoteEditor<
  typeof descriptionSchema.blockSchema,
  typeof descriptionSchema.inlineContentSchema,
  typeof descriptionSchema.styleSchema
>;
type DescriptionBlock = DescriptionEditorInstance["document"][number];

/** Blank (no-break spaces and "&nbsp;" counting as spaces) is "", else the text without trailing space. */
export function normalizeMarkdown(exported: string): string {
  if (exported.replace(/\u00a0|&nbsp;/g, " ").trim() === "") return "";
  return exported.trimEnd();
}

export function editorMarkdown(editor: DescriptionEditorInstance): string {
  return normalizeMarkdown(editor.blocksToMarkdownLossy(editor.document));
}

// Markdown import keeps deeper headings; the schema allows three levels.
function clampHeadings(blocks: DescriptionBlock[]): DescriptionBlock[] {
  return blocks.map((block) => {
    const children = clampHeadings(block.children);
    if (block.type === "heading" && block.props.level > 3) {
      return { ...block, props: { ...block.props, level: 3 }, children } as DescriptionBlock;
    }
    return { ...block, children };
  });
}

/** Replaces the document with the parsed Markdown, unless that parses to nothing. */
export function loadMarkdown(editor: DescriptionEditorInstance, markdown: string): void {
  if (markdown.trim() === "") return;
  const blocks = clampHeadings(editor.tryParseMarkdownToBlocks(markdown) as DescriptionBlock[]);
  if (blocks.length > 0) editor.replaceBlocks(editor.document, blocks);
}

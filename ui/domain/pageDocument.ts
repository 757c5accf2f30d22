// The page document: the JSON text in a page's `content` field. Every device
// reads, writes and checks it the same way, so that a document written by a
// newer version is recognised and never overwritten by this one.

export const PAGE_DOCUMENT_VERSION = 1;

/** A block as the editor gives it; its shape is checked by `documentProblems`. */
export type PageBlock = Record<string, unknown>;

export type PageDocumentReading =
  { readable: true; blocks: readonly unknown[] } | { readable: false };

const UNREADABLE: PageDocumentReading = { readable: false };
const EMPTY: PageDocumentReading = { readable: true, blocks: [] };

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Missing or empty content is the empty document; other members are ignored. */
export function readPageDocument(content: unknown): PageDocumentReading {
  if (content === undefined || content === null || content === "") return EMPTY;
  if (typeof content !== "string") return UNREADABLE;
  let parsed: unknown;
  try {
    parsed = JSON.parse(content);
  } catch {
    return UNREADABLE;
  }
  if (!isObject(parsed) || parsed.v !== PAGE_DOCUMENT_VERSION || !Array.isArray(parsed.blocks)) {
    return UNREADABLE;
  }
  return { readable: true, blocks: parsed.blocks };
}

function isEmptyList(value: unknown): boolean {
  return value === undefined || (Array.isArray(value) && value.length === 0);
}

/** One paragraph with no text and no children is how the editor shows an empty page. */
export function isBlankDocument(blocks: readonly unknown[]): boolean {
  if (blocks.length !== 1) return false;
  const [only] = blocks;
  return (
    isObject(only) &&
    only.type === "paragraph" &&
    (isEmptyList(only.content) || only.content === "") &&
    isEmptyList(only.children)
  );
}

function storedBlocks(blocks: readonly unknown[]): readonly unknown[] {
  return isBlankDocument(blocks) ? [] : blocks;
}

export function writePageDocument(blocks: readonly unknown[]): string {
  return JSON.stringify({ v: PAGE_DOCUMENT_VERSION, blocks: storedBlocks(blocks) });
}

/**
 * `writePageDocument` for blocks that are never changed in place, as the editor's are (it
 * makes a new object for a changed block): each top-level block's JSON text is kept while
 * its object lives, so a long document is written again only where it changed. The text
 * is the same, byte for byte.
 */
export function pageDocumentWriter(): (blocks: readonly unknown[]) => string {
  const texts = new WeakMap<object, string>();
  const blockText = (block: unknown): string => {
    if (typeof block !== "object" || block === null) return JSON.stringify(block) ?? "null";
    let text = texts.get(block);
    if (text === undefined) {
      text = JSON.stringify(block);
      texts.set(block, text);
    }
    return text;
  };
  return (blocks) =>
    `{"v":${PAGE_DOCUMENT_VERSION},"blocks":[${storedBlocks(blocks).map(blockText).join(",")}]}`;
}

/** The text this version writes for readable content; equal contents share it. */
export function canonicalPageContent(content: string): string | null {
  const reading = readPageDocument(content);
  return reading.readable ? writePageDocument(reading.blocks) : null;
}

/** The same text, or two readable documents whose blocks write the same. */
export function samePageContent(a: string, b: string): boolean {
  if (a === b) return true;
  const first = canonicalPageContent(a);
  return first !== null && first === canonicalPageContent(b);
}

type PropRule = { values?: readonly unknown[]; type?: "number" | "boolean" };

const ANY: PropRule = {};
const ALIGNMENT: PropRule = { values: ["left", "center", "right", "justify"] };
const COLOURS = { textColor: ANY, backgroundColor: ANY };
const COMMON = { ...COLOURS, textAlignment: ALIGNMENT };

type ContentKind = "inline" | "plain" | "none";

interface BlockRule {
  content: ContentKind;
  props: Record<string, PropRule>;
}

/** The block types this version reads and writes, with their properties. */
export const PAGE_BLOCK_TYPES: Record<string, BlockRule> = {
  paragraph: { content: "inline", props: COMMON },
  heading: {
    content: "inline",
    props: { ...COMMON, level: { values: [1, 2, 3] }, isToggleable: ANY },
  },
  quote: { content: "inline", props: COLOURS },
  bulletListItem: { content: "inline", props: COMMON },
  numberedListItem: { content: "inline", props: { ...COMMON, start: { type: "number" } } },
  checkListItem: { content: "inline", props: { ...COMMON, checked: { type: "boolean" } } },
  toggleListItem: { content: "inline", props: COMMON },
  codeBlock: { content: "plain", props: { language: ANY } },
  divider: { content: "none", props: {} },
};

const BLOCK_MEMBERS = new Set(["id", "type", "props", "content", "children"]);
const TEXT_MEMBERS = new Set(["type", "text", "styles"]);
const LINK_MEMBERS = new Set(["type", "href", "content"]);
const STYLE_NAMES = new Set([
  "bold",
  "italic",
  "underline",
  "strike",
  "code",
  "textColor",
  "backgroundColor",
]);

function has(map: object, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(map, key);
}

function strangeMembers(value: Record<string, unknown>, allowed: ReadonlySet<string>): string[] {
  return Object.keys(value).filter((key) => !allowed.has(key));
}

function textProblems(item: unknown, where: string): string[] {
  if (typeof item === "string") return [];
  if (!isObject(item) || item.type !== "text") return [`${where}: not a text item`];
  const problems = strangeMembers(item, TEXT_MEMBERS).map(
    (key) => `${where}: unknown text member "${key}"`,
  );
  if (typeof item.text !== "string") problems.push(`${where}: text is not a string`);
  if (item.styles !== undefined) {
    if (!isObject(item.styles)) problems.push(`${where}: styles is not an object`);
    else {
      for (const name of Object.keys(item.styles)) {
        if (!STYLE_NAMES.has(name)) problems.push(`${where}: unknown style "${name}"`);
      }
    }
  }
  return problems;
}

function linkProblems(item: Record<string, unknown>, where: string): string[] {
  const problems = strangeMembers(item, LINK_MEMBERS).map(
    (key) => `${where}: unknown link member "${key}"`,
  );
  if (typeof item.href !== "string") problems.push(`${where}: link href is not a string`);
  const { content } = item;
  if (content !== undefined && typeof content !== "string") {
    if (!Array.isArray(content)) problems.push(`${where}: link content is not a list`);
    else for (const text of content) problems.push(...textProblems(text, `${where} link`));
  }
  return problems;
}

function contentProblems(content: unknown, kind: ContentKind, type: string): string[] {
  if (kind === "none") {
    return isEmptyList(content) ? [] : [`${type}: has content`];
  }
  if (content === undefined || typeof content === "string") return [];
  if (!Array.isArray(content)) return [`${type}: content is not a list`];
  const problems: string[] = [];
  for (const item of content) {
    if (kind === "inline" && isObject(item) && item.type === "link") {
      problems.push(...linkProblems(item, type));
    } else problems.push(...textProblems(item, type));
  }
  return problems;
}

function propProblems(props: unknown, rule: BlockRule, type: string): string[] {
  if (props === undefined) return [];
  if (!isObject(props)) return [`${type}: props is not an object`];
  const problems: string[] = [];
  for (const [name, value] of Object.entries(props)) {
    if (!has(rule.props, name)) {
      problems.push(`${type}: unknown property "${name}"`);
      continue;
    }
    const { values, type: valueType } = rule.props[name];
    if (values && !values.includes(value)) problems.push(`${type}: unknown ${name} value`);
    if (valueType && typeof value !== valueType)
      problems.push(`${type}: ${name} is not a ${valueType}`);
  }
  return problems;
}

function blockProblems(block: unknown, into: string[]): void {
  if (!isObject(block)) {
    into.push("a block is not an object");
    return;
  }
  const type = typeof block.type === "string" ? block.type : "";
  if (!has(PAGE_BLOCK_TYPES, type)) {
    into.push(`unknown block type "${String(block.type)}"`);
    return;
  }
  const rule = PAGE_BLOCK_TYPES[type];
  for (const key of strangeMembers(block, BLOCK_MEMBERS))
    into.push(`${type}: unknown member "${key}"`);
  into.push(...propProblems(block.props, rule, type));
  into.push(...contentProblems(block.content, rule.content, type));
  if (block.children === undefined) return;
  if (!Array.isArray(block.children)) into.push(`${type}: children is not a list`);
  else for (const child of block.children) blockProblems(child, into);
}

/**
 * Why a document's blocks do not fit this version's tables, as sorted, distinct
 * descriptions; none when this version can edit it without losing anything.
 */
export function documentProblems(blocks: readonly unknown[]): string[] {
  const problems: string[] = [];
  for (const block of blocks) blockProblems(block, problems);
  return [...new Set(problems)].sort();
}

export type OpenedPageDocument =
  | { kind: "unreadable" }
  | { kind: "newer"; problems: string[] }
  | { kind: "editable"; blocks: readonly PageBlock[] };

/** What a page view can do with stored content. */
export function openPageDocument(content: unknown): OpenedPageDocument {
  const reading = readPageDocument(content);
  if (!reading.readable) return { kind: "unreadable" };
  const problems = documentProblems(reading.blocks);
  if (problems.length > 0) return { kind: "newer", problems };
  return { kind: "editable", blocks: reading.blocks as readonly PageBlock[] };
}

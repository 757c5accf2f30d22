// A description's Markdown reduced to one line of plain text, for the row
// preview and the list of links. Only the syntax the editor writes (and what
// other devices plausibly write) is taken apart; the rest stays as typed.
import { readPageUrl } from "../links/pageUrl";

const ESCAPABLE = "\\`*_{}[]()#+-.!>~|<";
// An escaped character is held as a private-use character until the end, so
// no later step reads it as syntax. Private-use characters already in the
// text are quoted with QUOTE so they come back unchanged.
const FIRST_HELD = 0xe000;
const QUOTE = String.fromCharCode(FIRST_HELD + ESCAPABLE.length);
const HELD_RANGE = new RegExp(
  `[\\u${FIRST_HELD.toString(16)}-\\u${(FIRST_HELD + ESCAPABLE.length).toString(16)}]`,
  "g",
);
const ESCAPE = /\\([\\`*_{}[\]()#+\-.!>~|<])/g;
const RELEASE = new RegExp(`${QUOTE}([\\s\\S])|${HELD_RANGE.source}`, "g");

const FENCE = /^\s*(?:```|~~~)/;
const THEMATIC_BREAK = /^\s*([-*_])(?:\s*\1){2,}\s*$/;
const BLOCK_MARKER = /^\s*(?:#{1,6}\s+|>\s?|[-*+]\s+(?:\[[ xX]\](?:\s+|$))?|\d{1,9}[.)]\s+)/;

const TITLE = `(?:\\s+"[^"]*"|\\s+'[^']*')?`;
const IMAGE = new RegExp(`!\\[([^\\]]*)\\]\\(\\s*([^\\s)]*)${TITLE}\\s*\\)`, "g");
const LINK = new RegExp(`\\[([^\\]]*)\\]\\(\\s*([^\\s)]*)${TITLE}\\s*\\)`, "g");
const AUTOLINK = /<((?:https?:|mailto:)[^\s<>]*)>/gi;
// Content that neither begins nor ends with whitespace, shortest first.
const STRONG_STARS = /\*\*(\S(?:.*?\S)??)\*\*/g;
const STRONG_UNDERSCORES = /(?<!\w)__(\S(?:.*?\S)??)__(?!\w)/g;
const STRIKE = /~~(\S(?:.*?\S)??)~~/g;
const EMPHASIS_STAR = /(?<![\w*])\*([^*\s](?:[^*]*?[^*\s])??)\*(?![\w*])/g;
const EMPHASIS_UNDERSCORE = /(?<!\w)_([^_\s](?:[^_]*?[^_\s])??)_(?!\w)/g;
const CODE_SPAN = /`+([^`]*)`+/g;

function hold(line: string): string {
  return line
    .replace(HELD_RANGE, (character) => QUOTE + character)
    .replace(ESCAPE, (_, character: string) =>
      String.fromCharCode(FIRST_HELD + ESCAPABLE.indexOf(character)),
    );
}

function release(line: string): string {
  return line.replace(RELEASE, (held: string, quoted: string | undefined) =>
    quoted !== undefined ? quoted : ESCAPABLE[held.charCodeAt(0) - FIRST_HELD],
  );
}

function reduceInline(line: string, keepTargets: boolean): string {
  return release(
    hold(line)
      .replace(IMAGE, (_, alt: string) => alt)
      .replace(LINK, (_, text: string, target: string) => {
        if (readPageUrl(release(target)) !== null || text === "" || text === target) return target;
        return keepTargets && target !== "" ? `${text} ${target}` : text;
      })
      .replace(AUTOLINK, (_, address: string) => address)
      .replace(STRONG_STARS, "$1")
      .replace(STRONG_UNDERSCORES, "$1")
      .replace(STRIKE, "$1")
      .replace(EMPHASIS_STAR, "$1")
      .replace(EMPHASIS_UNDERSCORE, "$1")
      .replace(CODE_SPAN, "$1"),
  );
}

/** One line of plain text; with `keepTargets` a link whose text differs keeps its address too. */
export function markdownToPlainText(markdown: string, keepTargets = false): string {
  const kept: string[] = [];
  let inCode = false;
  for (const line of markdown.split(/\r?\n/)) {
    if (FENCE.test(line)) {
      inCode = !inCode;
      continue;
    }
    if (inCode) kept.push(line);
    else if (!THEMATIC_BREAK.test(line))
      kept.push(reduceInline(line.replace(BLOCK_MARKER, ""), keepTargets));
  }
  return kept.join(" ").replace(/\s+/g, " ").trim();
}

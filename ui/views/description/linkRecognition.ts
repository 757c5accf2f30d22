// Web addresses and page URLs in plain text. One pass over the text: every
// position is looked at once, and the end of a word is found once per word.
import { PAGE_URL_PREFIX } from "../links/pageUrl";

export type TextPiece =
  | { kind: "text"; text: string }
  | { kind: "url"; href: string }
  | { kind: "page"; href: string; pageId: string };

/** Above this length nothing is recognised. */
export const MAX_RECOGNISED_LENGTH = 100_000;
const MAX_PAGE_ID = 64;

const isAlphanumeric = (code: number) =>
  (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
const isPageIdCharacter = (code: number) => isAlphanumeric(code) || code === 45;
// Control characters, white space, "<", ">" and the double quote end a word.
// eslint-disable-next-line no-control-regex
const WORD_STOP = /[\u0000-\u001f\u007f-\u009f\s<>"]/;
const TRAILING = new Set([".", ",", ";", ":", "!", "?", ")", "]", "'", '"', "’", "”"]);

function startsWithAnyCase(text: string, at: number, prefix: string): boolean {
  return text.slice(at, at + prefix.length).toLowerCase() === prefix;
}

export function recognizeLinks(text: unknown): TextPiece[] {
  if (typeof text !== "string" || text === "") return [];
  if (text.length > MAX_RECOGNISED_LENGTH) return [{ kind: "text", text }];

  let wordFrom = -1;
  let wordEnd = -1;
  const wordEndOf = (at: number) => {
    if (at < wordFrom || at > wordEnd) {
      wordFrom = at;
      wordEnd = at;
      while (wordEnd < text.length && !WORD_STOP.test(text[wordEnd])) wordEnd++;
    }
    return wordEnd;
  };

  const pieces: TextPiece[] = [];
  let textFrom = 0;
  const add = (from: number, piece: TextPiece) => {
    if (from > textFrom) pieces.push({ kind: "text", text: text.slice(textFrom, from) });
    pieces.push(piece);
  };

  let at = 0;
  while (at < text.length) {
    if (at > 0 && isAlphanumeric(text.charCodeAt(at - 1))) {
      at++;
      continue;
    }
    if (text.startsWith(PAGE_URL_PREFIX, at)) {
      const idFrom = at + PAGE_URL_PREFIX.length;
      let idEnd = idFrom;
      while (
        idEnd < text.length &&
        idEnd - idFrom <= MAX_PAGE_ID &&
        isPageIdCharacter(text.charCodeAt(idEnd))
      )
        idEnd++;
      const length = idEnd - idFrom;
      if (length >= 1 && length <= MAX_PAGE_ID && onlyTrailing(text, idEnd, wordEndOf(idEnd))) {
        const href = text.slice(at, idEnd);
        add(at, { kind: "page", href, pageId: text.slice(idFrom, idEnd) });
        textFrom = at = idEnd;
      } else at = idFrom;
      continue;
    }
    const scheme = startsWithAnyCase(text, at, "http://")
      ? 7
      : startsWithAnyCase(text, at, "https://")
        ? 8
        : 0;
    if (scheme > 0) {
      const hostFrom = at + scheme;
      if (hostFrom < text.length && isAlphanumeric(text.charCodeAt(hostFrom))) {
        const end = trimTrailing(text, hostFrom, wordEndOf(hostFrom));
        add(at, { kind: "url", href: text.slice(at, end) });
        textFrom = at = end;
      } else at += 4;
      continue;
    }
    at++;
  }
  if (textFrom < text.length) pieces.push({ kind: "text", text: text.slice(textFrom) });
  return pieces;
}

function onlyTrailing(text: string, from: number, to: number): boolean {
  for (let at = from; at < to; at++) if (!TRAILING.has(text[at])) return false;
  return true;
}

/** The end of an address after dropping trailing punctuation; a balanced ")" stays. */
function trimTrailing(text: string, hostFrom: number, end: number): number {
  let opening = 0;
  let closing = 0;
  for (let at = hostFrom; at < end; at++) {
    if (text[at] === "(") opening++;
    else if (text[at] === ")") closing++;
  }
  while (end - 1 > hostFrom && TRAILING.has(text[end - 1])) {
    if (text[end - 1] === ")") {
      if (closing <= opening) break;
      closing--;
    }
    end--;
  }
  return end;
}

// The page the page benchmarks open and save: headings, list items and
// paragraphs, with every 40th block and the last one code in one of five
// languages, so typing into the last block pays for the code colouring.

const LANGUAGES = ["typescript", "python", "rust", "sql", "bash"];

const text = (value: string) => [{ type: "text", text: value }];

/** A stored page document of `count` blocks. */
export function longPageDocument(count: number): string {
  const blocks = Array.from({ length: count }, (_, i) => {
    const id = `b${i}`;
    if (i % 40 === 39 || i === count - 1) {
      const language = LANGUAGES[((i / 40) % LANGUAGES.length) | 0];
      return {
        id,
        type: "codeBlock",
        props: { language },
        content: text(`// block ${i}\nconst value = compute(${i}, "text");\nreturn value + 1;`),
      };
    }
    if (i % 20 === 0)
      return { id, type: "heading", props: { level: 2 }, content: text(`Part ${i}`) };
    if (i % 3 === 1) return { id, type: "bulletListItem", content: text(`Item ${i} of the list`) };
    return {
      id,
      type: "paragraph",
      content: text(`Paragraph ${i} with a few words of plain text.`),
    };
  });
  return JSON.stringify({ v: 1, blocks });
}

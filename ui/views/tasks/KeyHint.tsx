// The line of keyboard hints that closes every task list.

const HINTS: readonly [string, string][] = [
  ["q", " add · "],
  ["j/k", " move · "],
  ["e", " edit · "],
  ["x", " complete · "],
  ["Esc", " close"],
];

export function KeyHint() {
  return (
    <p className="key-hint">
      {HINTS.map(([key, text]) => (
        <span key={key}>
          <kbd className="kbd">{key}</kbd>
          {text}
        </span>
      ))}
    </p>
  );
}

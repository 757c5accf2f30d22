// The change log repeats two rules in SQL; SQLite itself must answer as the
// code's own checks do, on one table of values.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import { DatabaseClient, type SqlParam } from "./dbClient";
import { isValidHlc, wellFormedHlcSql } from "./hlc";
import { fittingPageContentSql, isValidPageContent } from "./pageContentSize";

let host: BridgeHost;
let db: DatabaseClient;

beforeAll(() => {
  host = startBridge();
  db = new DatabaseClient(host.invoke);
});
afterAll(() => host.close());

async function sqlHolds(condition: string, value: SqlParam): Promise<boolean> {
  const row = await db.getFirstAsync<{ holds: number | null }>(
    `SELECT (${condition}) AS holds FROM (SELECT ? AS v)`,
    [value],
  );
  return row?.holds === 1;
}

const T = "1700000000000-0042-";

describe("the stamp rule in SQL", () => {
  it.each<[string, SqlParam]>([
    ["a UUID node id", `${T}3f0c6a52-9d0e-4c1b-8f7a-2b6d8e4a1c90`],
    ["a one-character node id", `${T}n`],
    ["a tab in the node id", `${T}a\tb`],
    ["an emoji node id", `${T}🦊`],
    ["no node id", T],
    ["a line feed in the node id", `${T}a\nb`],
    ["a trailing line feed", `${T}node\n`],
    ["a carriage return", `${T}a\rb`],
    ["a line separator", `${T}a\u2028b`],
    ["a paragraph separator", `${T}a\u2029b`],
    ["12 digits of milliseconds", "170000000000-0042-node"],
    ["14 digits of milliseconds", "17000000000000-0042-node"],
    ["a 3-digit counter", "1700000000000-042-node"],
    ["full-width digits", "１700000000000-0042-node"],
    ["a number", 17000000000000042],
    ["null", null],
  ])("answers as isValidHlc for %s", async (_, value) => {
    await expect(sqlHolds(wellFormedHlcSql("v"), value)).resolves.toBe(isValidHlc(value));
  });
});

describe("the page-content size rule in SQL", () => {
  const json = (content: string) => JSON.stringify(content);

  // Content of one byte per code unit, nothing escaped: both rules draw the same line.
  it.each<[string, string, boolean]>([
    ["empty content", json(""), true],
    ["1,000,000 ASCII characters", json("x".repeat(1_000_000)), true],
    ["1,000,001 ASCII characters", json("x".repeat(1_000_001)), false],
  ])("answers as isValidPageContent for %s", async (_, stored, valid) => {
    expect(isValidPageContent(JSON.parse(stored))).toBe(valid);
    await expect(sqlHolds(fittingPageContentSql("v"), stored)).resolves.toBe(valid);
  });

  // Wider characters and escapes: SQL may refuse what the code accepts, never the reverse.
  it.each<[string, string, boolean]>([
    ["500,000 two-byte characters", json("é".repeat(500_000)), true],
    ["500,001 two-byte characters", json("é".repeat(500_001)), false],
    ["333,334 three-byte characters", json("€".repeat(333_334)), false],
    ["250,000 emoji", json("🦊".repeat(250_000)), true],
    ["500,000 escaped line breaks", json("\n".repeat(500_000)), true],
    ["a JSON number", "42", false],
    ["an unterminated string", '"abc', false],
  ])("accepts only content the code accepts: %s", async (_, stored, fits) => {
    await expect(sqlHolds(fittingPageContentSql("v"), stored)).resolves.toBe(fits);
    if (fits) expect(isValidPageContent(JSON.parse(stored))).toBe(true);
  });
});

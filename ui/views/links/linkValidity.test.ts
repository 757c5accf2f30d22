import { describe, expect, it } from "vitest";
import { isValidLinkTarget } from "./linkValidity";

describe("link targets the editors accept", () => {
  it.each([
    ["", true],
    ["tallyfern://page/abc-123", true],
    ["https://example.com", true],
    ["HTTP://example.com", true],
    ["mailto:a@example.com", true],
    ["tel:+123", true],
    ["xmpp:someone@example.com", true],
    ["ftps://files.example.com", true],
    ["example.com/path", true],
    ["/relative/path", true],
    ["#anchor", true],
    ["www.example.com:8080", false],
    ["s3:bucket", false],
    ["localhost", true],
    ["java script:alert(1)", false],
    ["javascript:alert(1)", false],
    ["JavaScript:alert(1)", false],
    ["data:text/html,x", false],
    ["file:///etc/passwd", false],
    ["vbscript:x", false],
    ["tallyfern://other/abc", false],
  ])("%j is %s", (target, valid) => {
    expect(isValidLinkTarget(target)).toBe(valid);
  });
});

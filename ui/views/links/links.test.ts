// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { copyLink } from "./clipboard";
import { interceptLinkClicks } from "./interceptLinkClicks";
import { classifyLink, openLink, type LinkOperations } from "./openLink";
import { pageUrl, readPageUrl } from "./pageUrl";

const id64 = "a".repeat(64);

describe("page URLs", () => {
  it.each([
    [pageUrl("5f0c1b2e-7a8d-4c3b-9e1f-0a2b3c4d5e6f"), "5f0c1b2e-7a8d-4c3b-9e1f-0a2b3c4d5e6f"],
    [`tallyfern://page/${id64}`, id64],
    [`tallyfern://page/${id64}a`, null],
    ["tallyfern://page/abc/", null],
    ["tallyfern://page/abc?x=1", null],
    [" tallyfern://page/abc", null],
    ["tallyfern://page/abc ", null],
    ["TALLYFERN://page/abc", null],
    ["tallyfern://page/", null],
    ["tallyfern://page/ab_c", null],
    [42, null],
  ])("%j reads as %j", (value, id) => {
    expect(readPageUrl(value)).toBe(id);
  });
});

describe("link classification", () => {
  const exists = (id: string) => id === "live";
  it.each<[unknown, unknown]>([
    [" tallyfern://page/live ", { kind: "page", id: "live" }],
    ["tallyfern://page/gone", { kind: "missing-page" }],
    ["https://example.com/a b", { kind: "ignore" }],
    ["https://example.com", { kind: "external", url: "https://example.com/" }],
    ["  HTTP://Example.com/x  ", { kind: "external", url: "http://example.com/x" }],
    ["mailto:someone@example.com", { kind: "external", url: "mailto:someone@example.com" }],
    ["mailto:", { kind: "ignore" }],
    ["http://", { kind: "ignore" }],
    ["file:///etc/passwd", { kind: "ignore" }],
    ["javascript:alert(1)", { kind: "ignore" }],
    ["/relative/path", { kind: "ignore" }],
    ["https://example.com/\u0007", { kind: "ignore" }],
    ["", { kind: "ignore" }],
    [null, { kind: "ignore" }],
  ])("%j is %j", (text, kind) => {
    expect(classifyLink(text, exists)).toEqual(kind);
  });
});

describe("opening a link", () => {
  const operations = (openExternal: LinkOperations["openExternal"]) => ({
    pageExists: (id: string) => id === "live",
    openPage: vi.fn(),
    openExternal: vi.fn(openExternal),
    notify: vi.fn(),
  });

  it("opens a live page and tells about a missing one", () => {
    const ops = operations(() => Promise.resolve());
    openLink("tallyfern://page/live", ops);
    openLink("tallyfern://page/old", ops);
    expect(ops.openPage).toHaveBeenCalledWith("live");
    expect(ops.notify).toHaveBeenCalledWith("That page no longer exists");
    expect(ops.openExternal).not.toHaveBeenCalled();
  });

  it("reports an external address the host refuses", async () => {
    const ops = operations(() => Promise.reject(new Error("URL not allowed")));
    openLink("https://example.com", ops);
    await vi.waitFor(() => expect(ops.notify).toHaveBeenCalledWith("Could not open the link"));
    expect(ops.openExternal).toHaveBeenCalledWith("https://example.com/");
  });
});

describe("document-wide link clicks", () => {
  afterEach(() => {
    document.body.innerHTML = "";
  });

  const click = (target: Element, init: MouseEventInit & { type?: string } = {}) => {
    const event = new MouseEvent(init.type ?? "click", {
      bubbles: true,
      cancelable: true,
      ...init,
    });
    target.dispatchEvent(event);
    return event;
  };

  it("never lets the web view follow a link, and opens plain clicks outside description editors", () => {
    document.body.innerHTML =
      '<a id="plain" href="https://example.com"><span id="inner">x</span></a>' +
      '<div data-desc-editor><a id="desc" href="https://example.org">y</a></div>';
    const opened: string[] = [];
    const stop = interceptLinkClicks((href) => opened.push(href));
    try {
      expect(click(document.getElementById("inner")!).defaultPrevented).toBe(true);
      expect(
        click(document.getElementById("plain")!, { type: "auxclick", button: 1 }).defaultPrevented,
      ).toBe(true);
      expect(click(document.getElementById("desc")!).defaultPrevented).toBe(true);
      expect(opened).toEqual(["https://example.com"]);
    } finally {
      stop();
    }
  });
});

describe("copy link", () => {
  it("puts the page URL on the clipboard and says so", async () => {
    const writeText = vi.fn(() => Promise.resolve());
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    const notify = vi.fn();
    await copyLink("p1", notify);
    expect(writeText).toHaveBeenCalledWith("tallyfern://page/p1");
    expect(notify).toHaveBeenCalledWith("Link copied");
    vi.unstubAllGlobals();
  });

  it("falls back to the copy command, and reports when both ways fail", async () => {
    vi.stubGlobal("navigator", {
      ...navigator,
      clipboard: { writeText: () => Promise.reject(new Error("no")) },
    });
    const input = document.createElement("input");
    document.body.appendChild(input);
    input.focus();
    const notify = vi.fn();
    document.execCommand = vi.fn(() => true);
    await copyLink("p1", notify);
    expect(notify).toHaveBeenLastCalledWith("Link copied");
    expect(document.activeElement).toBe(input);
    expect(document.querySelector("textarea")).toBeNull();
    document.execCommand = vi.fn(() => {
      throw new Error("refused");
    });
    await copyLink("p1", notify);
    expect(notify).toHaveBeenLastCalledWith("Could not copy the link");
    vi.unstubAllGlobals();
  });
});

// @vitest-environment happy-dom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { lazyView } from "./lazyView";

afterEach(cleanup);

function Greeting({ name }: { name: string }) {
  return <p>Hello {name}</p>;
}

describe("lazy views", () => {
  it("draws a prefetched view in the same render, with nothing in its place before", async () => {
    const view = lazyView(() => Promise.resolve(Greeting));
    await view.prefetch();
    render(<view.View name="Ada" />);
    // No act() flush: the view is there in the first commit.
    expect(screen.getByText("Hello Ada")).toBeTruthy();
  });

  it("loads on first use when not prefetched", async () => {
    const view = lazyView(() => Promise.resolve(Greeting));
    await act(async () => {
      render(<view.View name="Grace" />);
    });
    expect(await screen.findByText("Hello Grace")).toBeTruthy();
  });

  it("tries again after a failed load, and shares one load between callers", async () => {
    let calls = 0;
    const view = lazyView(() => {
      calls += 1;
      return calls === 1 ? Promise.reject(new Error("offline")) : Promise.resolve(Greeting);
    });
    await expect(view.prefetch()).rejects.toThrow("offline");
    const [first, second] = [view.prefetch(), view.prefetch()];
    expect(first).toBe(second);
    await first;
    expect(calls).toBe(2);
    render(<view.View name="Alan" />);
    expect(screen.getByText("Hello Alan")).toBeTruthy();
  });
});

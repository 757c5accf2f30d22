// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DialogActions, ModalDialog } from "./ModalDialog";

afterEach(cleanup);

function Example({ onCancel }: { onCancel: () => void }) {
  const [name, setName] = useState("");
  return (
    <ModalDialog
      title="Add thing"
      onCancel={onCancel}
      focusables="input, button"
      initialFocus="input"
    >
      <form>
        <input aria-label="Name" value={name} onChange={(event) => setName(event.target.value)} />
        <DialogActions onCancel={onCancel} submitLabel="Add" submitDisabled={name === ""} />
      </form>
    </ModalDialog>
  );
}

describe("modal dialog frame", () => {
  it("is a labelled modal dialog with its first field focused", () => {
    render(<Example onCancel={() => undefined} />);
    const dialog = screen.getByRole("dialog", { name: "Add thing" });
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Name" }));
    const buttons = screen
      .getAllByRole("button")
      .map((button) => button.textContent || button.getAttribute("aria-label"));
    expect(buttons).toEqual(["Close", "Cancel", "Add"]);
  });

  it("keeps Tab inside, skipping disabled buttons, and keeps keys from the window", () => {
    render(<Example onCancel={() => undefined} />);
    const windowKeys = vi.fn();
    window.addEventListener("keydown", windowKeys);
    const input = screen.getByRole("textbox", { name: "Name" });
    const cancel = screen.getByRole("button", { name: "Cancel" });
    cancel.focus();
    fireEvent.keyDown(cancel, { key: "Tab" });
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Close" }));
    fireEvent.keyDown(document.activeElement!, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(cancel);
    fireEvent.keyDown(input, { key: "q" });
    expect(windowKeys).not.toHaveBeenCalled();
    window.removeEventListener("keydown", windowKeys);
  });

  it("cancels on Escape and on a press on the backdrop itself, not inside the dialog", () => {
    const onCancel = vi.fn();
    render(<Example onCancel={onCancel} />);
    const dialog = screen.getByRole("dialog");
    fireEvent.mouseDown(dialog);
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.mouseDown(dialog.parentElement!);
    fireEvent.keyDown(screen.getByRole("textbox"), { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(2);
  });
});

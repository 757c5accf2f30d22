// A button that opens the date picker panel. The owner holds the due value;
// the picker reports each new value and keeps none of its own.
import type { ReactNode } from "react";
import type { DateKey, DueValue } from "../../dates/types";
import { CalendarIcon } from "../controls/icons";
import { DatePickerPanel } from "./DatePickerPanel";
import { usePickerButton } from "./usePickerButton";

export interface DatePickerProps {
  value: DueValue | null;
  onChange: (due: DueValue | null) => void;
  today: DateKey;
  onOpenChange?: (open: boolean) => void;
  className?: string;
  children?: ReactNode;
}

export function DatePicker({
  value,
  onChange,
  today,
  onOpenChange,
  className,
  children,
}: DatePickerProps) {
  const { open, toggle, close, button, setButton } = usePickerButton(onOpenChange);

  const classes = ["dp-button", open ? "open" : "", value ? "has-due" : "", className ?? ""]
    .filter(Boolean)
    .join(" ");
  return (
    <>
      <button
        ref={setButton}
        type="button"
        className={classes}
        aria-label="Choose due date"
        title="Choose due date"
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={toggle}
      >
        {children ?? <CalendarIcon />}
      </button>
      {open && button && (
        <DatePickerPanel
          value={value}
          onChange={onChange}
          today={today}
          button={button}
          onClose={close}
        />
      )}
    </>
  );
}

import type { ReactNode } from "react";
import { Switch } from "./Switch";

interface Props {
  id: string;
  label: string;
  description: string;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
  onDisabledClick?: () => void;
  children?: ReactNode;
}

export function SwitchRow({ id, label, description, checked, disabled = false, onChange, onDisabledClick, children }: Props) {
  return (
    // A disabled switch takes no click; its row tells the user why.
    <div className="flex items-start justify-between gap-6 py-2" onClick={() => disabled && onDisabledClick?.()}>
      <div>
        <label htmlFor={id} className={`text-sm font-medium ${disabled ? "text-gray-400" : ""}`}>
          {label}
        </label>
        <p className="text-xs text-muted-foreground">{description}</p>
        {children}
      </div>
      <Switch id={id} checked={checked} disabled={disabled} onChange={onChange} />
    </div>
  );
}

import { useMemo } from "react";
import { Combobox } from "../ui/Combobox";

/** A searchable list of texts; choosing the chosen option again clears it. */
export function SelectWithSearch({
  id,
  options,
  value,
  onChange,
  placeholder,
  searchPlaceholder,
  label = "Select with search",
}: {
  id: string;
  options: string[];
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  searchPlaceholder: string;
  label?: string;
}) {
  const choices = useMemo(() => options.map((option) => ({ value: option, label: option })), [options]);
  return (
    <Combobox
      id={id}
      label={label}
      options={choices}
      value={value || null}
      onChange={(option) => onChange(option === value ? "" : option)}
      placeholder={placeholder}
      searchLabel={searchPlaceholder.replace(/\.+$/, "")}
      searchPlaceholder={searchPlaceholder}
      emptyText="No options found."
    />
  );
}

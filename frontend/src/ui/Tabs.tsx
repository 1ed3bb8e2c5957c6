/** A row of tabs; `extra` joins the row after them (the range picker's tab). */
export function Tabs<K extends string>({
  tabs,
  value,
  onChange,
  extra,
}: {
  tabs: readonly (readonly [K, string])[];
  value: K;
  onChange: (key: K) => void;
  extra?: React.ReactNode;
}) {
  return (
    <div role="tablist" className="flex items-center gap-1 rounded-lg bg-gray-100 p-1">
      {tabs.map(([key, label]) => (
        <button
          key={key}
          type="button"
          role="tab"
          aria-selected={value === key}
          onClick={() => onChange(key)}
          className={`rounded-md px-3 py-1.5 text-sm ${value === key ? "bg-white shadow" : "text-gray-600"}`}
        >
          {label}
        </button>
      ))}
      {extra}
    </div>
  );
}

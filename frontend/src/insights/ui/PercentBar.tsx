import { barPercent } from "../duration";

export type BarVariant = "red" | "yellow" | "slate" | "green" | "blue" | "gradient";

const GRADIENTS: Record<BarVariant, string> = {
  red: "from-red-700 to-red-500",
  yellow: "from-[#F7B531] to-[#FFD581]",
  slate: "from-slate-500 to-slate-400",
  green: "from-green-600 to-green-400",
  blue: "from-blue-900 to-blue-700",
  gradient: "from-pink-500 to-red-500",
};

export function PercentBar({ value, variant = "red", label }: { value: unknown; variant?: BarVariant; label?: string }) {
  const percent = barPercent(value);
  return (
    <div className="flex items-center gap-2">
      <div className="h-4 flex-1 overflow-hidden rounded-full bg-gray-200" role="meter" aria-label={label ?? "Share"} aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
        <div className={`h-full rounded-full bg-gradient-to-r ${GRADIENTS[variant]}`} style={{ width: `${percent}%` }} />
      </div>
      <span className="w-14 text-right text-xs tabular-nums">{percent}%</span>
    </div>
  );
}
